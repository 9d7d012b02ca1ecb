// The outcome of reading outside data: a value, or the reason it could not be had.
// Readers never throw on bad input; they hand back a Result whose error() says what was
// wrong, and the caller decides how to react (the loader shows its one message box).
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace show {

// The failing side of a Result, made with fail("why").
struct Failure {
  std::string text;
};

inline Failure fail(std::string text) {
  return Failure{std::move(text)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : error_(std::move(failure.text)) {
    if (error_.empty()) error_ = "unknown error";
  }

  [[nodiscard]] bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only valid when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Empty when ok().
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.text)), failed_(true) {
    if (error_.empty()) error_ = "unknown error";
  }

  [[nodiscard]] bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

// For operations that produce nothing but can fail.
using Status = Result<void>;

inline Status success() {
  return Status();
}

}  // namespace show
