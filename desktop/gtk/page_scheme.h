// The page's own URI scheme: serves the built interface from the program's GLib resources at
// kestro-app://app/..., every response with the page's Content-Security-Policy, and keeps
// every view on that scheme (navigation elsewhere is refused). A view's page that has a start
// record waiting is answered once the record is finished, with the record inlined; never
// later than a bound, after which it goes without (and asks for its data itself). GTK thread
// only.
// The scheme, host and policy are a contract with the page: never change them alone.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/platform/start_record.h"

namespace kestro::gtk {

inline constexpr const char* kPageScheme = "kestro-app";
inline constexpr const char* kPageHost = "app";
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data:; connect-src 'self'";
// Where the build puts the page inside the program's resources.
inline constexpr const char* kPageResourceRoot = "/app/kestro/page";

// The page of window `label`: kestro-app://app/index.html?window=LABEL.
std::string page_uri(std::string_view page, std::string_view label);

// The resource path of a request path, or none when the path tries to leave the page's
// folder or is not a plain path ("" and "/" give index.html).
std::optional<std::string> resource_path_for(std::string_view request_path);

// The Content-Type of a page file by its extension; "application/octet-stream" when unknown.
const char* content_type_for(std::string_view path);

// Whether a view may navigate to `uri`: only our scheme and host.
bool navigation_allowed(std::string_view uri);

// Takes the start record waiting for the page of `view`, if any: each is delivered once.
using TakeStartRecord = std::function<std::shared_ptr<StartRecord>(WebKitWebView* view)>;

// Registers the scheme on `context` (secure, CORS-enabled so module scripts load).
void register_page_scheme(WebKitWebContext* context, TakeStartRecord take_record);

// Refuses navigation and new windows that leave the page's scheme; connect to "decide-policy".
gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer);

}  // namespace kestro::gtk
