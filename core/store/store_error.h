// StoreError: the one error type of every store and engine operation.
// Its text is what the command layer hands to the interface; the four texts are a contract.
#pragma once

#include <string>

#include "core/util/result.h"

namespace kestro {

class StoreError {
 public:
  enum class Kind { Database, Invalid, NotFound, NewerVersion };

  StoreError() = default;

  static StoreError database(std::string sqlite_message) {
    return StoreError(Kind::Database, std::move(sqlite_message));
  }
  static StoreError invalid(std::string reason) {
    return StoreError(Kind::Invalid, std::move(reason));
  }
  static StoreError not_found() { return StoreError(Kind::NotFound, {}); }
  static StoreError newer_version() { return StoreError(Kind::NewerVersion, {}); }

  Kind kind() const { return kind_; }
  // The SQLite description or the validation reason; empty for the other kinds.
  const std::string& detail() const { return detail_; }
  // The user-facing text, e.g. "invalid input: title is empty".
  std::string text() const;

  bool operator==(const StoreError&) const = default;

 private:
  StoreError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_ = Kind::Database;
  std::string detail_;
};

template <class T>
using StoreResult = Result<T, StoreError>;

}  // namespace kestro
