// Argument decoding of one command call: the argument object is parsed strictly (a member
// given twice is an error, at any depth) and read by name. Every error text names the command
// and the argument, so a page's log says what went wrong where. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace kestro {

class Args {
 public:
  // Parses `text` ("" counts as {}) as the argument object of `command`. Fails with the
  // argument error text: invalid JSON, not an object, or a duplicate member (named by the
  // top-level argument that holds it).
  static Result<Args, std::string> parse(std::string_view command, std::string_view text);

  // Readers of a required argument: missing, or of the wrong type, fails with the error text.
  Result<std::string, std::string> text(std::string_view name) const;
  Result<bool, std::string> boolean(std::string_view name) const;
  // Any JSON number, fractional too.
  Result<double, std::string> number(std::string_view name) const;
  Result<std::vector<std::string>, std::string> text_list(std::string_view name) const;
  // The argument as it stands (any type), for records with their own decoder.
  Result<const Json*, std::string> value(std::string_view name) const;
  // An integer or null; left out counts as null. A fractional number is an error.
  Result<std::optional<std::int64_t>, std::string> optional_integer(std::string_view name) const;

  // The error texts, for decoders of nested records.
  std::string missing(std::string_view name) const;
  std::string invalid(std::string_view name, std::string_view description) const;

 private:
  Args(std::string_view command, Json object) : command_(command), object_(std::move(object)) {}
  template <class T>
  Result<T, std::string> read(std::string_view name) const;

  std::string command_;
  Json object_;
};

}  // namespace kestro
