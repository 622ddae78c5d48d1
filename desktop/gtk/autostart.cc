// GtkPlatform's start at log-in: an XDG autostart entry in the user's configuration folder.
#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/state/identity.h"

namespace kestro::gtk {

namespace {

// The entry's path is the user's configuration folder, then autostart, then the identifier plus
// .desktop, which is where XDG autostart looks; all three methods rebuild it here so they always
// agree.
std::filesystem::path autostart_file() {
  return std::filesystem::path(g_get_user_config_dir()) / "autostart" /
         (std::string(identity::kIdentifier) + ".desktop");
}

// A desktop-entry Exec argument: quoted, with the characters the format reserves escaped.
std::string exec_quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Each of the four reserved characters gets two backslashes: reading the key file turns them
    // into one, and that one escapes the character inside the quoted Exec argument. For example,
    // /opt/a$b is written as "/opt/a\\$b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
    // A percent sign would start a field code such as %f, so it is written doubled and the plain
    // append below is skipped.
    if (c == '%') {
      out += "%%";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

PlatformResult GtkPlatform::enable_autostart() {
  char exe[4096];
  // readlink writes no terminating NUL, so one byte is kept free for the terminator set just
  // below.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return unexpected(std::string("cannot find the program's own path"));
  exe[n] = '\0';
  const auto file = autostart_file();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return unexpected("cannot create " + file.parent_path().string() + ": " + ec.message());
  const std::string entry = std::string("[Desktop Entry]\nType=Application\nName=") +
                            identity::kMainWindowTitle + "\nExec=" + exec_quoted(exe) +
                            " --autostart\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  GError* error = nullptr;
  // Length -1 means the text is read up to its NUL, and any entry already there is replaced.
  if (!g_file_set_contents(file.c_str(), entry.c_str(), -1, &error)) {
    std::string text = error ? error->message : "cannot write " + file.string();
    if (error) g_error_free(error);
    return unexpected(text);
  }
  return {};
}

PlatformResult GtkPlatform::disable_autostart() {
  std::error_code ec;
  // remove reports no error for a missing file, so disabling twice succeeds.
  std::filesystem::remove(autostart_file(), ec);
  if (ec) return unexpected("cannot remove " + autostart_file().string() + ": " + ec.message());
  return {};
}

Result<bool, std::string> GtkPlatform::autostart_enabled() {
  const auto file = autostart_file();
  std::error_code ec;
  // A file that is absent, or whose existence cannot be checked, counts as disabled rather than as
  // an error.
  if (!std::filesystem::exists(file, ec)) return false;
  GKeyFile* keys = g_key_file_new();
  GError* error = nullptr;
  if (!g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, &error)) {
    std::string text = error ? error->message : "cannot read " + file.string();
    if (error) g_error_free(error);
    g_key_file_free(keys);
    return unexpected(text);
  }
  const char* group = G_KEY_FILE_DESKTOP_GROUP;
  // Either marker disables the entry: Hidden=true, or an X-GNOME-Autostart-enabled key that is
  // present and false. A missing or unreadable key counts as not set.
  const bool hidden = g_key_file_get_boolean(keys, group, "Hidden", nullptr);
  const bool switched_off =
      g_key_file_has_key(keys, group, "X-GNOME-Autostart-enabled", nullptr) &&
      !g_key_file_get_boolean(keys, group, "X-GNOME-Autostart-enabled", nullptr);
  g_key_file_free(keys);
  return !hidden && !switched_off;
}

}  // namespace kestro::gtk
