// GtkPlatform's tray icon (ayatana indicator) and its menu.
#include "desktop/gtk/tray_icon.h"

#include <fstream>
#include <memory>
#include <string>

#include "desktop/notify/notifications.h"
#include "desktop/notify/reminder_icon.h"
#include "desktop/state/identity.h"

namespace kestro::gtk {

namespace {

// Truncates any earlier file at path, so the file always holds the current embedded image.
void write_icon(const std::string& path) {
  const auto bytes = reminder_icon_png();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The data for one menu item's activate handler: the tray, to reach the listener, and the item's
// id, where an empty id stands for the hidden left-click item. Each is allocated per connection
// and deleted by the closure's destroy notify when that handler is disconnected.
struct MenuAction {
  GtkPlatform::Tray* tray;
  std::string id;
};

// The listener is looked up at each click rather than stored, so one set after the menu was built
// is still reached; with none, the click is dropped.
void on_menu_item(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<MenuAction*>(data);
  PlatformListener* listener = action->tray->owner->listener();
  if (!listener) return;
  if (action->id.empty()) {
    listener->tray_clicked();
  } else {
    listener->tray_item_chosen(action->id);
  }
}

// The menu for `items`; a hidden first item carries the left-click action, which the
// indicator runs as its secondary activation (hosts that tell clicks apart).
GtkWidget* build_menu(GtkPlatform::Tray* tray, const std::vector<TrayMenuItem>& items,
                      GtkWidget** activate_item) {
  GtkWidget* menu = gtk_menu_new();
  // Labelled with the main window title; no_show_all keeps a show_all on the menu from making it
  // visible, while it can still serve as the secondary activation target.
  GtkWidget* activate = gtk_menu_item_new_with_label(identity::kMainWindowTitle);
  g_signal_connect_data(
      activate, "activate", G_CALLBACK(on_menu_item), new MenuAction{tray, ""},
      [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); }, GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), activate);
  gtk_widget_set_no_show_all(activate, TRUE);
  *activate_item = activate;
  for (const TrayMenuItem& item : items) {
    // An item with an empty id becomes a separator and gets no handler; every other item shows its
    // label and reports its id.
    GtkWidget* widget = item.id.empty() ? gtk_separator_menu_item_new()
                                        : gtk_menu_item_new_with_label(item.label.c_str());
    if (!item.id.empty()) {
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(on_menu_item), new MenuAction{tray, item.id},
          [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); },
          GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    // Each item is shown individually, so the hidden first item stays hidden.
    gtk_widget_show(widget);
  }
  return menu;
}

}  // namespace

PlatformResult GtkPlatform::create_tray(const std::string& tooltip,
                                        const std::vector<TrayMenuItem>& items) {
  // Runs on the main loop thread; tooltip and items are captured by value so they outlive the
  // caller's references.
  return on_main([this, tooltip, items]() -> PlatformResult {
    // Only one tray per platform: a second call fails rather than replacing the first.
    if (tray_) return unexpected(std::string("the tray icon exists already"));
    auto tray = std::make_unique<Tray>();
    tray->owner = this;
    // The tray shows the notification icon's mark; the file is ours to write.
    const std::string icon = (options_.data_dir / kReminderIconFile).string();
    // Rewritten on each creation, so the file on disk matches the embedded icon.
    write_icon(icon);
    tray->indicator =
        app_indicator_new("kestro-tray", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    // On failure the unique_ptr frees the tray and tray_ stays empty, so a later call can try
    // again.
    if (!tray->indicator) return unexpected(std::string("cannot create the tray icon"));
    app_indicator_set_title(tray->indicator, tooltip.c_str());
    GtkWidget* activate = nullptr;
    tray->menu = build_menu(tray.get(), items, &activate);
    app_indicator_set_menu(tray->indicator, GTK_MENU(tray->menu));
    app_indicator_set_secondary_activate_target(tray->indicator, activate);
    app_indicator_set_status(tray->indicator, APP_INDICATOR_STATUS_ACTIVE);
    // tray_ is set only after every earlier step has succeeded.
    tray_ = std::move(tray);
    // The indicator registers with a watcher that comes later by itself; whether anyone
    // shows it is what the listener hears.
    watch_tray_host();
    return {};
  });
}

PlatformResult GtkPlatform::set_tray_menu(const std::vector<TrayMenuItem>& items) {
  return on_main([this, items]() -> PlatformResult {
    if (!tray_) return unexpected(std::string("there is no tray icon"));
    GtkWidget* activate = nullptr;
    // Builds a whole new menu rather than editing the old one; its handlers point at the same
    // Tray.
    GtkWidget* menu = build_menu(tray_.get(), items, &activate);
    app_indicator_set_menu(tray_->indicator, GTK_MENU(menu));
    // The new menu's hidden item must become the target again, since the old one belonged to the
    // replaced menu.
    app_indicator_set_secondary_activate_target(tray_->indicator, activate);
    tray_->menu = menu;
    return {};
  });
}

}  // namespace kestro::gtk
