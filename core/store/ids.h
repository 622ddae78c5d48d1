// Identifiers of user records: UUID version 7 (RFC 9562), lowercase hyphenated text.
// Each generator issues strictly increasing ids: a 48-bit millisecond timestamp followed by
// a counter that restarts at a random point every millisecond. Not thread-safe; the Store
// owns one and is used under the store lock.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace kestro {

class IdGenerator {
 public:
  IdGenerator();
  // A new id stamped with the system clock.
  std::string next();
  // A new id for the instant `unix_ms`; later calls never return a smaller id, even when
  // the clock goes back.
  std::string next_at(std::int64_t unix_ms);

 private:
  std::mt19937_64 random_;
  std::int64_t last_ms_ = -1;
  std::uint64_t counter_ = 0;  // 42 bits: the 12 bits of rand_a and the top 30 of rand_b
};

}  // namespace kestro
