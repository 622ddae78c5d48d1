// Program identity, fixed at build time. These values are contracts: the identifier names
// the data folder and the autostart entry; the titles are what window managers show.
#pragma once

namespace kestro::identity {

inline constexpr const char* kProductName = "KESTRO";
inline constexpr const char* kVersion = "0.3.0";
inline constexpr const char* kIdentifier = "app.kestro.desktop";
inline constexpr const char* kMainWindowTitle = "KESTRO.";
inline constexpr const char* kFloatWindowTitle = "KESTRO. FLOAT";

}  // namespace kestro::identity
