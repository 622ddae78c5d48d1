/*
 * Maps each error kind to its user-facing text; only Database and Invalid carry their detail.
 */
#include "core/store/store_error.h"

namespace kestro {

std::string StoreError::text() const {
  switch (kind_) {
    case Kind::Database:
      return "database error: " + detail_;
    case Kind::Invalid:
      return "invalid input: " + detail_;
    case Kind::NotFound:
      return "not found";
    case Kind::NewerVersion:
      return "this data was created by a newer version of KESTRO. Please update the app.";
  }
  // A kind outside the four cases falls back to the Database text.
  return "database error: " + detail_;
}

}  // namespace kestro
