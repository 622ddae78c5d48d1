/*
 * Turns the words a user types for a date into a day number, and formats a day for the terminal,
 * in English or Croatian. resolve_date lowers the text, then tries the fixed words, then "+N",
 * then a weekday name or prefix (Croatian names only when the language is hr), and last a
 * ten-character date handed to parse_date. short_date writes the weekday, day and month, and adds
 * the year only when it differs from today's.
 */
#include "cli/dates.h"

#include <array>
#include <charconv>

namespace kestro::cli {
namespace {

// Monday first, as weekday_index counts.
constexpr std::array<std::string_view, 7> kWeekdaysEn = {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
constexpr std::array<std::string_view, 7> kWeekdaysHr = {
    "ponedjeljak", "utorak", "srijeda", "četvrtak", "petak", "subota", "nedjelja"};
constexpr std::array<std::string_view, 7> kShortWeekdaysEn = {"Mon", "Tue", "Wed", "Thu",
                                                              "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kShortWeekdaysHr = {"pon", "uto", "sri", "čet",
                                                              "pet", "sub", "ned"};
constexpr std::array<std::string_view, 12> kMonthsEn = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kMonthsHr = {"sij", "velj", "ožu", "tra", "svi", "lip",
                                                        "srp", "kol",  "ruj", "lis", "stu", "pro"};

// Far enough for any plan, near enough that the date stays a four-digit year.
constexpr std::int64_t kMaxDaysAhead = 3650;

// ASCII letters lowered; "Č" and "Ć" lowered too, the only capitals the Croatian words need.
std::string lowered(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == '\xc4' && i + 1 < text.size() &&
               (text[i + 1] == '\x8c' || text[i + 1] == '\x86')) {
      out += c;
      out += static_cast<char>(text[i + 1] + 1);  // U+010C -> U+010D, U+0106 -> U+0107
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Index of the weekday that `word` names, by its full name or its first three letters.
std::optional<int> weekday_of(std::string_view word, const std::array<std::string_view, 7>& names) {
  for (int i = 0; i < 7; ++i) {
    const std::string_view name = names[static_cast<std::size_t>(i)];
    // A prefix needs at least three letters, so "wed" and "wedn" match wednesday but "we" does
    // not. The first name in table order wins.
    if (word == name || (word.size() >= 3 && name.starts_with(word))) return i;
  }
  return std::nullopt;
}

std::optional<DayNumber> next_weekday(int weekday, DayNumber today) {
  // Example: today a Monday (index 0) and the word friday (4) give (4 - 0 + 7) % 7 = 4, so today +
  // 4. The same weekday as today gives ahead 0 and so next week's day, never today.
  const int ahead = (weekday - weekday_index(today) + 7) % 7;
  return today + (ahead == 0 ? 7 : ahead);
}

}  // namespace

std::optional<DayNumber> resolve_date(std::string_view text, DayNumber today,
                                      std::string_view language) {
  const std::string word = lowered(text);
  const bool croatian = language == "hr";
  // The English words work in both languages; the Croatian ones only when the language is hr.
  if (word == "today" || (croatian && word == "danas")) return today;
  if (word == "tomorrow" || (croatian && word == "sutra")) return today + 1;
  // lowered turns a capital Ć into ć, so typed forms such as "Idući" also match.
  if (word == "next week" || word == "next-week" ||
      (croatian && (word == "idući tjedan" || word == "sljedeći tjedan" || word == "za tjedan"))) {
    return today + 7;
  }
  // "+3" gives today + 3 and "+0" gives today. "+", "+-1", "+3x", "++3" and anything over
  // kMaxDaysAhead give none, because from_chars takes no sign and must consume every character.
  if (word.size() > 1 && word[0] == '+') {
    std::int64_t days = 0;
    auto [end, ec] = std::from_chars(word.data() + 1, word.data() + word.size(), days);
    if (ec != std::errc() || end != word.data() + word.size() || days < 0 || days > kMaxDaysAhead) {
      return std::nullopt;
    }
    return today + days;
  }
  if (auto weekday = weekday_of(word, kWeekdaysEn)) return next_weekday(*weekday, today);
  if (croatian) {
    if (auto weekday = weekday_of(word, kWeekdaysHr)) return next_weekday(*weekday, today);
  }
  // Only the strict ten-character form: parse_date checks the calendar.
  if (word.size() == 10) return parse_date(word);
  return std::nullopt;
}

// English reads as short weekday, day, month, with " year" appended for another year. Croatian
// reads weekday, day with a period, month, with " year." appended, so both have a trailing period.
std::string short_date(DayNumber day, DayNumber today, std::string_view language) {
  const CivilDate date = civil_date(day);
  const auto weekday = static_cast<std::size_t>(weekday_index(day));
  // Months run 1 to 12, so the table index is month - 1.
  const auto month_index = static_cast<std::size_t>(date.month - 1);
  const bool other_year = date.year != civil_date(today).year;
  if (language == "hr") {
    std::string text = std::string(kShortWeekdaysHr[weekday]) + " " + std::to_string(date.day) +
                       ". " + std::string(kMonthsHr[month_index]);
    return other_year ? text + " " + std::to_string(date.year) + "." : text;
  }
  std::string text = std::string(kShortWeekdaysEn[weekday]) + " " + std::to_string(date.day) + " " +
                     std::string(kMonthsEn[month_index]);
  return other_year ? text + " " + std::to_string(date.year) : text;
}

}  // namespace kestro::cli
