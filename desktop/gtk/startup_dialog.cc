// The dialog that tells the user the program cannot start.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/state/identity.h"

namespace kestro::gtk {

void GtkPlatform::show_startup_error(std::string_view text) {
  const std::string message(text);
  // The text goes to stderr as well as into the dialog, so it reaches the terminal or log too.
  std::fprintf(stderr, "%s\n", message.c_str());
  // Passing the message through "%s" keeps any percent sign in it from being read as a format
  // conversion.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), identity::kMainWindowTitle);
  // Blocks in a nested main loop until the user closes the dialog; only then is it destroyed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace kestro::gtk
