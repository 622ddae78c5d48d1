// DesktopShell: the running desktop program above the GTK platform. It answers page calls
// through the command dispatcher, delivers events to every window, handles close requests,
// the single-instance channel's requests (a second launch, kestro-cli) and the exit rules.
// Owned by main(); lives on the GTK thread's stack for the whole run. Listener callbacks come
// on the GTK thread; handle_instance_request on the channel's thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "desktop/app/events.h"
#include "desktop/app/services.h"
#include "desktop/commands/dispatcher.h"
#include "desktop/platform/gtk/gtk_platform.h"

namespace kestro {

class DesktopShell : public gtk::ShellListener, public EventSink {
 public:
  DesktopShell() = default;

  // Completes the shell once the services exist; calls before this are answered with an
  // error (pages cannot call before their window exists, so none arrive).
  void attach(AppServices& services, gtk::GtkPlatform& platform, Dispatcher& dispatcher);
  // Stops answering: page calls and channel requests after this get an error reply.
  void detach();

  // ---- gtk::ShellListener --------------------------------------------------------------
  void on_page_call(std::string label, std::string command, std::string args_json,
                    std::function<void(bool ok, std::string text)> reply) override;
  void on_close_requested(const std::string& label) override;
  void on_moved_or_resized(const std::string& label) override;

  // ---- EventSink -------------------------------------------------------------------------
  void emit(std::string_view event) override;

  // One request of the single-instance channel; returns the encoded reply.
  std::string handle_instance_request(const std::string& text);

  // Saves the float placement and ends the event loop. Any thread.
  void quit();

 private:
  std::atomic<bool> attached_{false};
  std::atomic<bool> quitting_{false};
  AppServices* services_ = nullptr;
  gtk::GtkPlatform* platform_ = nullptr;
  Dispatcher* dispatcher_ = nullptr;
};

// Whether the morning or evening reminder is on (defaults when the preferences cannot be read).
bool reminders_enabled(AppState& state);
// Writes the placement into "float.placement" and clears the dirty flag; a store error is
// ignored (the flag then stays set).
void save_placement(AppState& state);

}  // namespace kestro
