/*
 * Formats terminal texts from a compiled-in table keyed by message name, each with English and
 * Croatian wording. message() picks the wording by language and fills its placeholders from a JSON
 * object. The usage line nests one message inside another after stripping control characters from
 * the arguments. The language comes from a read-only peek at the stored setting, else from the
 * user's locale.
 */
#include "desktop/app/launch_messages.h"

#include "core/store/store.h"
#include "core/util/text.h"
#include "desktop/i18n/translate.h"
#include "desktop/platform/user_locale.h"

namespace kestro {

namespace {

// One message: its key and its wording in each language, with `{name}` placeholders.
struct Entry {
  std::string_view key;
  std::string_view en;
  std::string_view hr;
};

// Keep the two languages in step.
constexpr Entry kMessages[] = {
    {"help",
     "Usage: kestro [OPTION]\n"
     "\n"
     "What should I do now? KESTRO. on the desktop. Without an option it opens the main window,\n"
     "or brings the main window of the program that already runs to the front.\n"
     "\n"
     "Options:\n"
     "  --show            bring the main window to the front (starts the program if needed)\n"
     "  --toggle-float    show or hide FLOAT; when the program is not running, start it with\n"
     "                    FLOAT shown\n"
     "  --quit            end the running program\n"
     "  --autostart       start as at log-in: FLOAT, or the tray icon while a reminder is on\n"
     "  -h, --help        this text\n"
     "  -V, --version     the program's version\n"
     "\n"
     "Where the shortcut Ctrl+Alt+N is not available, bind the command kestro --toggle-float\n"
     "to a key in your desktop's keyboard settings.\n"
     "\n"
     "KESTRO. needs an X server (in a Wayland session: Xwayland). In a terminal, use kestro-cli.\n"
     "\n"
     "Exit status: 0 success, 1 the program could not start, 2 usage error.\n",
     "Upotreba: kestro [OPCIJA]\n"
     "\n"
     "Što da sada napravim? KESTRO. na radnoj površini. Bez opcije otvara glavni prozor ili\n"
     "dovodi naprijed glavni prozor programa koji već radi.\n"
     "\n"
     "Opcije:\n"
     "  --show            dovedi glavni prozor naprijed (po potrebi pokreće program)\n"
     "  --toggle-float    prikaži ili sakrij FLOAT; kad program ne radi, pokreni ga s\n"
     "                    prikazanim FLOAT-om\n"
     "  --quit            završi program koji radi\n"
     "  --autostart       pokreni kao pri prijavi: FLOAT ili ikona u traci dok je podsjetnik\n"
     "                    uključen\n"
     "  -h, --help        ovaj tekst\n"
     "  -V, --version     inačica programa\n"
     "\n"
     "Gdje prečac Ctrl+Alt+N nije dostupan, dodijeli naredbu kestro --toggle-float tipki u\n"
     "postavkama tipkovnice svoje radne površine.\n"
     "\n"
     "KESTRO. treba X poslužitelj (u Wayland sesiji: Xwayland). U terminalu koristi kestro-cli.\n"
     "\n"
     "Izlazni status: 0 uspjeh, 1 program se nije mogao pokrenuti, 2 pogrešna upotreba.\n"},
    {"usage.tryHelp", "kestro: {message}; try 'kestro --help'\n",
     "kestro: {message}; pokušaj 'kestro --help'\n"},
    {"usage.unknownArgument", "unknown argument \"{first}\"", "nepoznat argument \"{first}\""},
    {"usage.conflict", "{first} and {second} exclude each other",
     "{first} i {second} isključuju jedno drugo"},
    {"error.noDisplay",
     "kestro: no X server answers; KESTRO. needs one (in a Wayland session: Xwayland). In a "
     "terminal, use kestro-cli.\n",
     "kestro: nijedan X poslužitelj ne odgovara; KESTRO. ga treba (u Wayland sesiji: Xwayland). "
     "U terminalu koristi kestro-cli.\n"},
};

// Searches the table linearly. Any language other than kLanguageHr gets English, and a non-object
// params becomes an empty object. An unknown key comes back as the key itself, so a missing entry
// still prints something.
std::string message(std::string_view language, std::string_view key, const Json& params = {}) {
  for (const Entry& entry : kMessages) {
    if (entry.key == key) {
      return fill_placeholders(language == kLanguageHr ? entry.hr : entry.en,
                               params.is_object() ? params : Json::object());
    }
  }
  return std::string(key);
}

// Copies text scalar by scalar. C0 controls (below 0x20), DEL and the C1 range (0x7F up to 0x9F)
// become U+FFFD in UTF-8; every other sequence keeps its bytes as they were.
std::string without_controls(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const Scalar scalar = decode_utf8(text, at);
    const char32_t c = scalar.code;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(at, scalar.length));
    }
    at += scalar.length;
  }
  return out;
}

}  // namespace

std::string launch_language(const std::filesystem::path& data_dir) {
  // Read-only, and nothing at all when the file does not exist: a launch that ends before the
  // store opens must leave no trace.
  return resolve_language(peek_setting(data_dir, "language").value_or("system"),
                          user_locale_name(process_environment));
}

// The "help" entry has no placeholders to fill.
std::string launch_help(std::string_view language) {
  return message(language, "help");
}

std::string launch_usage_line(std::string_view language, const LaunchUsageError& error) {
  // The arguments are cleaned before they enter the message, so an escape sequence passed as an
  // argument never reaches the terminal.
  const Json params = {{"first", without_controls(error.first)},
                       {"second", without_controls(error.second)}};
  // Fills twice: first the error key's message with first and second, then that text as {message}
  // in usage.tryHelp. Example: a conflict of --quit and --show in English gives `kestro: --quit
  // and --show exclude each other; try 'kestro --help'` followed by a newline.
  return message(language, "usage.tryHelp", {{"message", message(language, error.key, params)}});
}

std::string launch_no_display_line(std::string_view language) {
  return message(language, "error.noDisplay");
}

}  // namespace kestro
