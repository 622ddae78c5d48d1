/*
 * Answers kestro-app requests from GLib resources. serve checks the URI with navigation_allowed,
 * maps the path through resource_path_for and answers via respond, which adds the policy and
 * no-store headers. A request for index.html whose view has a StartRecord is held in a shared
 * PageDelivery instead. Whichever comes first, the 2500 ms timeout or the record's completion
 * posted to the loop, answers it; the done flag turns the other into a no-op. decide_policy
 * refuses new windows and navigation off the scheme.
 */
#include "desktop/gtk/page_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "desktop/gtk/main_thread.h"

namespace kestro::gtk {
namespace {

// Matched by suffix and case-sensitively, so "x.PNG" gets no entry. The 12 in the type is the
// number of entries.
constexpr std::array<std::pair<std::string_view, const char*>, 12> kContentTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".webp", "image/webp"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".jpg", "image/jpeg"},
    {".ico", "image/x-icon"},
}};

// Every refusal is reported as G_IO_ERROR_NOT_FOUND, whatever the cause, and it finishes the
// request.
void finish_with_error(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The longest a page waits for its start record. The record's slowest part waits up to two
// seconds for the notification service, which the page's own request would wait for as well.
constexpr guint kStartRecordWaitMs = 2500;

// The stream holds its own reference to bytes, and the length comes from it. The two unrefs at the
// end drop only this function's references once the request is finished.
void respond(WebKitURISchemeRequest* request, GBytes* bytes, const char* content_type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The page of one view, answered when its start record is finished or the wait is over,
// whichever comes first.
struct PageDelivery {
  // Takes its own references, so the request and the page outlive serve's unref of the looked-up
  // bytes. They are dropped when the last shared_ptr goes: the timeout source's copy or the posted
  // task's.
  PageDelivery(WebKitURISchemeRequest* r, GBytes* p)
      : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))), page(g_bytes_ref(p)) {}
  ~PageDelivery() {
    g_object_unref(request);
    g_bytes_unref(page);
  }
  PageDelivery(const PageDelivery&) = delete;
  PageDelivery& operator=(const PageDelivery&) = delete;

  WebKitURISchemeRequest* request;
  GBytes* page;
  // The pending timeout source's id, or 0 when none is pending.
  guint timeout = 0;
  bool done = false;
};

// Whichever of the timeout and the record comes second returns here at once, so each request is
// finished exactly once. A record that arrives first also removes the pending timeout.
void deliver(PageDelivery& delivery, const std::optional<std::string>& record) {
  if (std::exchange(delivery.done, true)) return;
  if (delivery.timeout != 0) g_source_remove(std::exchange(delivery.timeout, 0));
  if (!record) {
    respond(delivery.request, delivery.page, content_type_for(".html"));
    return;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(delivery.page, &size));
  // The inlined page lives on the heap and the GBytes frees it through its free function, so the
  // text is not copied again.
  auto* html = new std::string(inline_start_record(std::string_view(data, size), *record));
  GBytes* bytes = g_bytes_new_with_free_func(
      html->data(), html->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      html);
  respond(delivery.request, bytes, content_type_for(".html"));
  g_bytes_unref(bytes);
}

void serve_with_record(WebKitURISchemeRequest* request, GBytes* page,
                       const std::shared_ptr<StartRecord>& record) {
  auto delivery = std::make_shared<PageDelivery>(request, page);
  // The source owns a heap copy of the shared_ptr, deleted by its destroy notify either when it
  // returns or when deliver removes it.
  delivery->timeout = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kStartRecordWaitMs,
      [](gpointer data) -> gboolean {
        PageDelivery& waiting = **static_cast<std::shared_ptr<PageDelivery>*>(data);
        // Cleared first so that deliver does not g_source_remove the very source that is running
        // and ends by returning G_SOURCE_REMOVE.
        waiting.timeout = 0;  // this source ends by returning
        deliver(waiting, std::nullopt);
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<PageDelivery>(delivery),
      [](gpointer data) { delete static_cast<std::shared_ptr<PageDelivery>*>(data); });
  // Usually finished on a worker thread; the answer always goes out on this one.
  record->when_finished([delivery](const std::optional<std::string>& json) {
    // deliver touches GLib sources and WebKit requests, so it must run on the GTK thread whichever
    // thread finishes the record.
    MainThread::post([delivery, json] { deliver(*delivery, json); });
  });
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  // data is the TakeStartRecord copy that register_page_scheme handed to the context.
  const auto& take_record = *static_cast<TakeStartRecord*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!navigation_allowed(uri ? uri : "")) {
    finish_with_error(request, "not a page of this program");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto resource = resource_path_for(path ? path : "");
  if (!resource) {
    finish_with_error(request, "not a page file");
    return;
  }
  GBytes* bytes = g_resources_lookup_data(resource->c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) {
    finish_with_error(request, "no such page file: " + *resource);
    return;
  }
  std::shared_ptr<StartRecord> record;
  // Only the root page asks for a record. Another file, or a null take_record, is answered
  // directly.
  if (*resource == std::string(kPageResourceRoot) + "/index.html" && take_record) {
    record = take_record(webkit_uri_scheme_request_get_web_view(request));
  }
  if (record) {
    serve_with_record(request, bytes, record);
  } else {
    respond(request, bytes, content_type_for(*resource));
  }
  // The delivery and the response stream hold their own references, so serve can drop the lookup's
  // reference here.
  g_bytes_unref(bytes);
}

}  // namespace

std::string page_uri(std::string_view page, std::string_view label) {
  return std::string(kPageScheme) + "://" + kPageHost + "/" + std::string(page) +
         "?window=" + std::string(label);
}

// For example, "/css/a.css" gives "/app/kestro/page/css/a.css" and "//" gives index.html. "a//b"
// (an empty segment) and "../x" give none.
std::optional<std::string> resource_path_for(std::string_view request_path) {
  std::string_view path = request_path;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  // Segment by segment: no "..", ".", empty segments or backslashes (WebKit normalises most
  // of these already; the check keeps the resource lookup inside the page's folder anyway).
  std::string_view rest = path;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::string(kPageResourceRoot) + "/" + std::string(path);
}

const char* content_type_for(std::string_view path) {
  for (const auto& [extension, type] : kContentTypes) {
    if (path.size() >= extension.size() &&
        path.substr(path.size() - extension.size()) == extension) {
      return type;
    }
  }
  return "application/octet-stream";
}

bool navigation_allowed(std::string_view uri) {
  const std::string prefix = std::string(kPageScheme) + "://" + kPageHost;
  if (uri.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = uri.substr(prefix.size());
  // The host must end here: "kestro-app://app.evil/" or "kestro-app://app@x/" are other hosts.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// The context owns the heap copy of take_record and deletes it through the destroy notify.
// Registering as secure and CORS-enabled is what lets the page's module scripts load.
void register_page_scheme(WebKitWebContext* context, TakeStartRecord take_record) {
  webkit_web_context_register_uri_scheme(
      context, kPageScheme, serve, new TakeStartRecord(std::move(take_record)),
      [](gpointer data) { delete static_cast<TakeStartRecord*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

// Returning TRUE after ignore marks the decision as taken. FALSE lets WebKit go ahead with its
// default handling. New-window actions are refused whatever their URI.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: WebKit's default handling
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      !navigation_allowed(uri ? uri : "")) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

}  // namespace kestro::gtk
