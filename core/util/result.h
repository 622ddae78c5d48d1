// Result<T, E>: a value or an error, the return type of every operation that can fail.
// A small stand-in for std::expected, which this toolchain's clang cannot use with libstdc++ 12.
// Accessing the wrong alternative is a programming error and aborts in debug builds.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestro {

template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : data_(std::in_place_index<0>, value) {}
  Result(T&& value) : data_(std::in_place_index<0>, std::move(value)) {}
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Result> &&
                                              !std::is_same_v<std::decay_t<U>, T>>>
  Result(U&& value) : data_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  template <class G>
  Result(Unexpected<G> u) : data_(std::in_place_index<1>, E(std::move(u.error))) {}

  bool has_value() const { return data_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return check(), std::get<0>(data_); }
  const T& value() const& { return check(), std::get<0>(data_); }
  T&& value() && { return check(), std::get<0>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& {
    assert(!has_value());
    return std::get<1>(data_);
  }
  E&& error() && {
    assert(!has_value());
    return std::get<1>(std::move(data_));
  }

 private:
  void check() const { assert(has_value()); }
  std::variant<T, E> data_;
};

// Result of an operation that returns nothing on success.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class G>
  Result(Unexpected<G> u) : error_(E(std::move(u.error))), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const { assert(has_value()); }

  const E& error() const& {
    assert(failed_);
    return error_;
  }
  E&& error() && {
    assert(failed_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace kestro

// Returns the error of `expr` from the enclosing function, which must return a Result with
// the same error type. Keeps multi-step operations readable.
#define KESTRO_TRY(expr)                                                  \
  do {                                                                    \
    auto kestro_try_result_ = (expr);                                     \
    if (!kestro_try_result_) {                                            \
      return ::kestro::unexpected(std::move(kestro_try_result_).error()); \
    }                                                                     \
  } while (false)

// Assigns the value of `expr` to `lhs` (a declaration or an lvalue), or returns its error.
#define KESTRO_ASSIGN_OR_RETURN(lhs, expr) \
  KESTRO_ASSIGN_OR_RETURN_IMPL_(KESTRO_CONCAT_(kestro_r_, __LINE__), lhs, expr)
#define KESTRO_CONCAT_INNER_(a, b) a##b
#define KESTRO_CONCAT_(a, b) KESTRO_CONCAT_INNER_(a, b)
#define KESTRO_ASSIGN_OR_RETURN_IMPL_(tmp, lhs, expr)            \
  auto tmp = (expr);                                             \
  if (!tmp) return ::kestro::unexpected(std::move(tmp).error()); \
  lhs = std::move(tmp).value()
