/*
 * Builds time-ordered record ids: next_at keeps the last millisecond used and a counter within it,
 * and lays timestamp, counter and random bits into the hyphenated UUID text.
 */
#include "core/store/ids.h"

#include <chrono>

namespace kestro {
namespace {

// The counter is split into 12 bits in the third group and 30 bits at the top of the final 62, so
// ids of one millisecond sort by counter.
constexpr int kCounterBits = 42;
constexpr std::uint64_t kCounterMax = (std::uint64_t{1} << kCounterBits) - 1;

void append_hex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xf];
}

}  // namespace

IdGenerator::IdGenerator() : random_(std::random_device{}()) {}

std::string IdGenerator::next() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return next_at(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

std::string IdGenerator::next_at(std::int64_t unix_ms) {
  // When the clock stands still or goes back, last_ms_ is reused and the counter steps. When the
  // counter is full, last_ms_ runs one millisecond ahead of the clock with the counter at 0, so
  // ids keep rising.
  if (unix_ms > last_ms_) {
    last_ms_ = unix_ms;
    // Start low in the counter's range so that a burst within one millisecond rarely
    // overflows into the next.
    counter_ = random_() & (kCounterMax >> 1);
  } else if (counter_ < kCounterMax) {
    ++counter_;
  } else {
    ++last_ms_;
    counter_ = 0;
  }
  // Only the low 48 bits of the millisecond count are kept.
  const std::uint64_t timestamp = static_cast<std::uint64_t>(last_ms_) & 0xffff'ffff'ffffULL;
  const std::uint64_t rand_a = counter_ >> 30;                  // 12 bits
  const std::uint64_t counter_low = counter_ & 0x3fff'ffffULL;  // 30 bits
  const std::uint64_t tail = random_() & 0xffff'ffffULL;        // 32 random bits
  const std::uint64_t rand_b = (counter_low << 32) | tail;      // 62 bits

  std::string id;
  id.reserve(36);
  append_hex(id, timestamp >> 16, 8);
  id += '-';
  append_hex(id, timestamp & 0xffff, 4);
  id += '-';
  // 0x7000 puts the version digit 7 before rand_a's 12 bits; 0x8000 sets the top two variant bits
  // to 10 above the first 14 of rand_b's 62 bits.
  append_hex(id, 0x7000 | rand_a, 4);
  id += '-';
  append_hex(id, 0x8000 | (rand_b >> 48), 4);
  id += '-';
  append_hex(id, rand_b & 0xffff'ffff'ffffULL, 12);
  return id;
}

}  // namespace kestro
