#include "desktop/commands/arguments.h"

namespace kestro {

Result<Args, std::string> Args::parse(std::string_view command, std::string_view text) {
  std::string prefix = "invalid arguments for command `" + std::string(command) + "`: ";
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Args(command, Json::object());
  }
  auto parsed = parse_json_checked(text);
  if (!parsed) return unexpected(prefix + parsed.error());
  CheckedJson checked = std::move(parsed).value();
  Json& value = checked.value;
  if (!value.is_object())
    return unexpected(prefix + "expected an object, found " + json_kind(value));
  Args args(command, std::move(value));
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

Result<std::string, std::string> Args::text(std::string_view name) const {
  KESTRO_ASSIGN_OR_RETURN(const Json* v, value(name));
  if (!v->is_string())
    return unexpected(invalid(name, "expected a string, found " + json_kind(*v)));
  return v->get<std::string>();
}

Result<bool, std::string> Args::boolean(std::string_view name) const {
  KESTRO_ASSIGN_OR_RETURN(const Json* v, value(name));
  if (!v->is_boolean()) {
    return unexpected(invalid(name, "expected a boolean, found " + json_kind(*v)));
  }
  return v->get<bool>();
}

Result<double, std::string> Args::number(std::string_view name) const {
  KESTRO_ASSIGN_OR_RETURN(const Json* v, value(name));
  if (!v->is_number())
    return unexpected(invalid(name, "expected a number, found " + json_kind(*v)));
  return v->get<double>();
}

Result<std::vector<std::string>, std::string> Args::text_list(std::string_view name) const {
  KESTRO_ASSIGN_OR_RETURN(const Json* v, value(name));
  if (!v->is_array()) {
    return unexpected(invalid(name, "expected an array of strings, found " + json_kind(*v)));
  }
  std::vector<std::string> list;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const Json& item = (*v)[i];
    if (!item.is_string()) {
      return unexpected(invalid(
          name, "item " + std::to_string(i) + ": expected a string, found " + json_kind(item)));
    }
    list.push_back(item.get<std::string>());
  }
  return list;
}

Result<std::optional<std::int64_t>, std::string> Args::optional_integer(
    std::string_view name) const {
  auto it = object_.find(name);
  if (it == object_.end() || it->is_null()) return std::optional<std::int64_t>();
  auto integer = json_to_int(*it);
  if (!integer) {
    return unexpected(invalid(name, "expected an integer or null, found " + json_kind(*it)));
  }
  return std::optional<std::int64_t>(*integer);
}

}  // namespace kestro
