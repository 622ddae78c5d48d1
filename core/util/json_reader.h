// Reads stored and incoming JSON objects member by member, with one wording for every
// failure. A reader is a view of the object, which must outlive it; results are plain values
// owned by the caller; pure, any thread.
//
// The wording (pages and logs show it; nothing parses it):
//   expected an object, found an array
//   member "title" is missing
//   member "importance": expected an integer, found a fractional number
//   member "dueDate": expected a string or null, found an integer
//   member "keep": item 1: expected a string, found null
// A caller that words the place itself (the command layer names the command and argument)
// reads the value with json_as and puts its own words before the description.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace kestro {

// `value` as T, or "expected <what T is>, found <what it is>". T is one of std::string, bool,
// std::int64_t (an integral number in range), double (any number) and
// std::vector<std::string>.
template <class T>
Result<T, std::string> json_as(const Json& value);
// The same, where null stands for none.
template <class T>
Result<std::optional<T>, std::string> json_as_nullable(const Json& value);

class JsonObjectReader {
 public:
  // Fails with "expected an object, found …" when `value` is no object.
  static Result<JsonObjectReader, std::string> open(const Json& value);

  // A member that must be present and of type T.
  template <class T>
  Result<T, std::string> required(std::string_view name) const {
    const Json* value = find(name);
    if (value == nullptr) return unexpected(missing(name));
    return in_member(name, json_as<T>(*value));
  }

  // A member that may be left out, which keeps `out` as it is (the record's default). When
  // present it must be of type T: null is no T. On failure `out` is unchanged.
  template <class T>
  Result<void, std::string> optional(std::string_view name, T& out) const {
    const Json* value = find(name);
    if (value == nullptr) return {};
    KESTRO_ASSIGN_OR_RETURN(out, in_member(name, json_as<T>(*value)));
    return {};
  }

  // A member where left out and null both mean none.
  template <class T>
  Result<void, std::string> nullable(std::string_view name, std::optional<T>& out) const {
    const Json* value = find(name);
    if (value == nullptr) {
      out.reset();
      return {};
    }
    KESTRO_ASSIGN_OR_RETURN(out, in_member(name, json_as_nullable<T>(*value)));
    return {};
  }

  // The member as it stands, or null when it is left out.
  const Json* find(std::string_view name) const;

 private:
  explicit JsonObjectReader(const Json& object) : object_(&object) {}

  static std::string missing(std::string_view name);
  static std::string invalid(std::string_view name, std::string_view description);
  template <class T>
  static Result<T, std::string> in_member(std::string_view name, Result<T, std::string> read) {
    if (!read) return unexpected(invalid(name, read.error()));
    return read;
  }

  const Json* object_;
};

}  // namespace kestro
