/*
 * Parses a command's argument text into one JSON object and reads its members by name with typed
 * conversions, wrapping every failure in a text that names the command and, where one applies, the
 * argument. parse() must succeed before any reader is used; each reader finds the member in the
 * held object and converts it with json_as or json_as_nullable.
 */
#include "desktop/commands/arguments.h"

#include "core/util/json_reader.h"

namespace kestro {

Result<Args, std::string> Args::parse(std::string_view command, std::string_view text) {
  std::string prefix = "invalid arguments for command `" + std::string(command) + "`: ";
  // Empty or whitespace-only text (spaces, tabs, line breaks) skips JSON parsing and stands for an
  // empty object, so a command without arguments needs no "{}".
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Args(command, Json::object());
  }
  auto parsed = parse_json_checked(text);
  if (!parsed) return unexpected(prefix + parsed.error());
  CheckedJson checked = std::move(parsed).value();
  if (auto object = JsonObjectReader::open(checked.value); !object) {
    return unexpected(prefix + object.error());
  }
  // The Args is built before the duplicate check so the error can come from invalid(), which needs
  // the command name; the duplicate is reported against the top-level member that holds it.
  Args args(command, std::move(checked.value));
  if (checked.duplicate) {
    return unexpected(args.invalid(checked.duplicate_top_level,
                                   "duplicate member \"" + *checked.duplicate + "\""));
  }
  return args;
}

std::string Args::missing(std::string_view name) const {
  return "command `" + command_ + "` is missing the argument `" + std::string(name) + "`";
}

std::string Args::invalid(std::string_view name, std::string_view description) const {
  return "invalid argument `" + std::string(name) + "` for command `" + command_ +
         "`: " + std::string(description);
}

Result<const Json*, std::string> Args::value(std::string_view name) const {
  auto it = object_.find(name);
  if (it == object_.end()) return unexpected(missing(name));
  return &*it;
}

template <class T>
Result<T, std::string> Args::read(std::string_view name) const {
  KESTRO_ASSIGN_OR_RETURN(const Json* v, value(name));
  auto read = json_as<T>(*v);
  if (!read) return unexpected(invalid(name, read.error()));
  return read;
}

Result<std::string, std::string> Args::text(std::string_view name) const {
  return read<std::string>(name);
}

Result<bool, std::string> Args::boolean(std::string_view name) const {
  return read<bool>(name);
}

Result<double, std::string> Args::number(std::string_view name) const {
  return read<double>(name);
}

Result<std::vector<std::string>, std::string> Args::text_list(std::string_view name) const {
  return read<std::vector<std::string>>(name);
}

Result<std::optional<std::int64_t>, std::string> Args::optional_integer(
    std::string_view name) const {
  auto it = object_.find(name);
  // Left out and JSON null both give an empty optional; only a present, non-null value has to be
  // an integer.
  if (it == object_.end()) return std::optional<std::int64_t>();
  auto read = json_as_nullable<std::int64_t>(*it);
  if (!read) return unexpected(invalid(name, read.error()));
  return read;
}

}  // namespace kestro
