/*
 * Implements json_as and json_as_nullable by passing a null pointer of the wanted type to pick one
 * read overload for each supported type. Each overload checks the JSON type and words a mismatch
 * as "expected X, found Y". JsonObjectReader's out-of-line members look members up and word a
 * missing or invalid member.
 */
#include "core/util/json_reader.h"

namespace kestro {
namespace {

// How each readable type is named in the wording, and how it is read; none when the value has
// another type. `or_null` only changes the wording.
std::string mismatch(std::string_view wanted, bool or_null, const Json& value) {
  // With or_null set, the wording reads, for example, "expected a string or null, found an
  // integer".
  return "expected " + std::string(wanted) + (or_null ? " or null" : "") + ", found " +
         json_kind(value);
}

Result<std::string, std::string> read(const Json& value, bool or_null, std::string*) {
  if (!value.is_string()) return unexpected(mismatch("a string", or_null, value));
  return value.get<std::string>();
}

Result<bool, std::string> read(const Json& value, bool or_null, bool*) {
  if (!value.is_boolean()) return unexpected(mismatch("a boolean", or_null, value));
  return value.get<bool>();
}

Result<std::int64_t, std::string> read(const Json& value, bool or_null, std::int64_t*) {
  // Going through json_to_int makes 1.5 and out-of-range integers fail.
  auto integer = json_to_int(value);
  if (!integer) return unexpected(mismatch("an integer", or_null, value));
  return *integer;
}

Result<double, std::string> read(const Json& value, bool or_null, double*) {
  // Any number is accepted, integers included.
  if (!value.is_number()) return unexpected(mismatch("a number", or_null, value));
  return value.get<double>();
}

Result<std::vector<std::string>, std::string> read(const Json& value, bool or_null,
                                                   std::vector<std::string>*) {
  if (!value.is_array()) return unexpected(mismatch("an array of strings", or_null, value));
  std::vector<std::string> strings;
  strings.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& item = value[i];
    if (!item.is_string()) {
      // The read stops at the first bad item and names its index. Items never take "or null",
      // because null is not allowed as an item even when the array itself is nullable.
      return unexpected("item " + std::to_string(i) + ": " + mismatch("a string", false, item));
    }
    strings.push_back(item.get<std::string>());
  }
  return strings;
}

}  // namespace

template <class T>
Result<T, std::string> json_as(const Json& value) {
  // The pointer only selects the overload, and its value is never read.
  return read(value, false, static_cast<T*>(nullptr));
}

template <class T>
Result<std::optional<T>, std::string> json_as_nullable(const Json& value) {
  // Null is settled here, before read, so it never reaches the type check.
  if (value.is_null()) return std::optional<T>();
  KESTRO_ASSIGN_OR_RETURN(T read_value, read(value, true, static_cast<T*>(nullptr)));
  return std::optional<T>(std::move(read_value));
}

// The types the readers accept.
template Result<std::string, std::string> json_as<std::string>(const Json&);
// Any other T compiles against the header but finds no definition when linking.
template Result<bool, std::string> json_as<bool>(const Json&);
template Result<std::int64_t, std::string> json_as<std::int64_t>(const Json&);
template Result<double, std::string> json_as<double>(const Json&);
template Result<std::vector<std::string>, std::string> json_as<std::vector<std::string>>(
    const Json&);
template Result<std::optional<std::string>, std::string> json_as_nullable<std::string>(const Json&);
template Result<std::optional<bool>, std::string> json_as_nullable<bool>(const Json&);
template Result<std::optional<std::int64_t>, std::string> json_as_nullable<std::int64_t>(
    const Json&);
template Result<std::optional<double>, std::string> json_as_nullable<double>(const Json&);
template Result<std::optional<std::vector<std::string>>, std::string>
json_as_nullable<std::vector<std::string>>(const Json&);

Result<JsonObjectReader, std::string> JsonObjectReader::open(const Json& value) {
  if (!value.is_object()) return unexpected("expected an object, found " + json_kind(value));
  return JsonObjectReader(value);
}

const Json* JsonObjectReader::find(std::string_view name) const {
  auto it = object_->find(name);
  // The returned pointer points into the viewed object and is valid only while that object lives.
  return it == object_->end() ? nullptr : &*it;
}

std::string JsonObjectReader::missing(std::string_view name) {
  return "member \"" + std::string(name) + "\" is missing";
}

std::string JsonObjectReader::invalid(std::string_view name, std::string_view description) {
  return "member \"" + std::string(name) + "\": " + std::string(description);
}

}  // namespace kestro
