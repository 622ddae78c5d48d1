// The three broadcast events and the sink that delivers them. The front end (GTK shell,
// kestro-cli, tests) supplies the sink; native code emits through it after releasing every
// AppState lock. Emission is fire-and-forget: a sink never reports failure to the emitter.
#pragma once

#include <string_view>

namespace kestro {

// Event names are a contract with the pages: never rename them.
inline constexpr std::string_view kEventDataChanged = "kestro://data-changed";
inline constexpr std::string_view kEventSettingsChanged = "kestro://settings-changed";
inline constexpr std::string_view kEventOpenView = "kestro://open-view";

// Receives every event, with no payload, for every window and native listener at once.
// Called from any thread (command workers, the background worker, action threads); an
// implementation must be thread-safe and must not call back into the command layer
// synchronously.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event) = 0;
};

}  // namespace kestro
