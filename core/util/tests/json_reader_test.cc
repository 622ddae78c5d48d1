/*
 * Exercises JsonObjectReader over parsed JSON objects. open() wraps a value and fails on
 * non-objects, required<T>() returns a member's value, optional() writes into a target only when
 * the member is present, and nullable() writes an empty optional for a null or absent member.
 * Failures come back as strings of the form `member "name": expected ..., found ...`; array
 * failures add the zero-based item index, and a failed read leaves its target unchanged.
 */
#include "core/util/json_reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestro {
namespace {

Json object_of(const char* text) {
  return Json::parse(text);
}

TEST(JsonObjectReader, AbsentMembersKeepDefaultsAndNullMeansNone) {
  Json value = object_of(R"({"title":"Tax","minutes":2,"due":null,"size":1,"tags":["a","b"]})");
  auto object = JsonObjectReader::open(value);
  ASSERT_TRUE(object) << object.error();

  auto title = object->required<std::string>("title");
  ASSERT_TRUE(title) << title.error();
  EXPECT_EQ(*title, "Tax");

  // Both start at 15, so the checks below can tell a member that was written from one left at its
  // default.
  std::int64_t minutes = 15;
  std::int64_t left_out = 15;
  ASSERT_TRUE(object->optional("minutes", minutes));
  ASSERT_TRUE(object->optional("absent", left_out));
  EXPECT_EQ(minutes, 2);
  EXPECT_EQ(left_out, 15);

  // Both start filled, showing that nullable() clears the target for an absent member as well as
  // for an explicit null.
  std::optional<std::string> due = "stale";
  std::optional<std::string> absent = "stale";
  ASSERT_TRUE(object->nullable("due", due));
  ASSERT_TRUE(object->nullable("absent", absent));
  EXPECT_FALSE(due);
  EXPECT_FALSE(absent);

  // Any number is a double; an integer-valued one included.
  double size = 0;
  ASSERT_TRUE(object->optional("size", size));
  EXPECT_EQ(size, 1.0);

  std::vector<std::string> tags;
  ASSERT_TRUE(object->optional("tags", tags));
  EXPECT_EQ(tags, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonObjectReader, EveryFailureNamesTheMemberAndBothKinds) {
  using Read = std::function<Result<void, std::string>(const JsonObjectReader&)>;
  // The target type differs from case to case, so each read is wrapped in a Read. The closure is
  // mutable because optional() writes into its own captured copy of the fallback.
  auto optional_of = [](auto fallback, const char* name) -> Read {
    return [=](const JsonObjectReader& object) mutable -> Result<void, std::string> {
      return object.optional(name, fallback);
    };
  };
  auto nullable_of = [](auto none, const char* name) -> Read {
    return [=](const JsonObjectReader& object) mutable -> Result<void, std::string> {
      return object.nullable(name, none);
    };
  };
  // The value read is discarded; the case only checks that the error reaches the caller.
  Read required_title = [](const JsonObjectReader& object) -> Result<void, std::string> {
    KESTRO_TRY(object.required<std::string>("title"));
    return {};
  };
  struct Case {
    const char* text;
    Read read;
    const char* error;
  } cases[] = {
      {R"({})", required_title, R"(member "title" is missing)"},
      {R"({"title":5})", required_title, R"(member "title": expected a string, found an integer)"},
      {R"({"n":1.5})", optional_of(std::int64_t{0}, "n"),
       R"(member "n": expected an integer, found a fractional number)"},
      {R"({"n":null})", optional_of(std::int64_t{0}, "n"),
       R"(member "n": expected an integer, found null)"},
      {R"({"n":9223372036854775808})", optional_of(std::int64_t{0}, "n"),
       R"(member "n": expected an integer, found an integer out of range)"},
      {R"({"on":"true"})", optional_of(false, "on"),
       R"(member "on": expected a boolean, found a string)"},
      {R"({"w":"1"})", optional_of(0.0, "w"), R"(member "w": expected a number, found a string)"},
      {R"({"due":7})", nullable_of(std::optional<std::string>(), "due"),
       R"(member "due": expected a string or null, found an integer)"},
      {R"({"tags":"a"})", optional_of(std::vector<std::string>(), "tags"),
       R"(member "tags": expected an array of strings, found a string)"},
      {R"({"tags":["a",null]})", optional_of(std::vector<std::string>(), "tags"),
       R"(member "tags": item 1: expected a string, found null)"},
  };
  // Every text is an object, so open() must succeed; only the member read may fail, and its
  // message must match exactly.
  for (const Case& c : cases) {
    Json value = object_of(c.text);
    auto object = JsonObjectReader::open(value);
    ASSERT_TRUE(object) << c.text;
    auto read = c.read(*object);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
  }
  // open() itself rejects a value that is not an object, naming the kind it found.
  EXPECT_EQ(JsonObjectReader::open(Json::array()).error(), "expected an object, found an array");
}

TEST(JsonObjectReader, AFailedReadLeavesTheTargetAsItWas) {
  Json value = object_of(R"({"n":"3"})");
  auto object = JsonObjectReader::open(value);
  // Starts at 7; the string "3" is rejected rather than converted, so n must still be 7
  // afterwards.
  std::int64_t n = 7;
  EXPECT_FALSE(object->optional("n", n));
  EXPECT_EQ(n, 7);
}

}  // namespace
}  // namespace kestro
