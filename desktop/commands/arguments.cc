#include "desktop/commands/arguments.h"

#include <set>

namespace kestro {

std::string json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return json_to_int(value) ? "an integer" : "an integer out of range";
    case Json::value_t::number_float:
      return "a fractional number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unreadable value";
  }
}

Result<Args, std::string> Args::parse(std::string_view command, std::string_view text) {
  std::string prefix = "invalid arguments for command `" + std::string(command) + "`: ";
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Args(command, Json::object());
  }
  // Like parse_json_strict, but remembering which top-level argument held the duplicate so
  // that the error can name it.
  std::vector<std::set<std::string>> open_objects;
  std::string current_argument;
  std::optional<std::string> duplicate;
  std::string duplicate_argument;
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key: {
        std::string key = parsed.get<std::string>();
        if (open_objects.size() == 1) current_argument = key;
        if (!open_objects.empty() && !open_objects.back().insert(key).second && !duplicate) {
          duplicate = key;
          duplicate_argument = current_argument;
        }
        break;
      }
      default:
        break;
    }
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    auto described = parse_json_strict(text);
    return unexpected(prefix + (described ? std::string("invalid JSON") : described.error()));
  }
  if (!value.is_object())
    return unexpected(prefix + "expected an object, found " + json_kind(value));
  Args args(command, std::move(value));
  if (duplicate) {
    return unexpected(args.invalid(duplicate_argument, "duplicate member \"" + *duplicate + "\""));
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
