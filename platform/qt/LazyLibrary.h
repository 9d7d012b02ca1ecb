// A system library opened when a program first needs it rather than when the program
// loads. The decoders of the rarer picture formats (HEIF, AVIF, JPEG XL) pull in some sixty
// further libraries (codecs, SIMD dispatch, GPU interfaces), whose loading and start-up code
// cost every run about 14 ms before its first picture, though most shows hold only JPEGs.
//
//   LazyLibrary heif{"libheif.so.1"};
//   SHOW_LAZY_FUNCTION(heif, heif_context_alloc);
//
// Declared in a namespace, such a function object hides the library's own declaration for
// the code in that namespace, so calls read as they would with the library linked. Every
// function is looked up when the library is opened; ask available() before the first call.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace show {

class LazyLibrary {
 public:
  // soname: the file name the dynamic loader finds the library by ("libheif.so.1").
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the library and looks up every function registered with it (once; thread-safe).
  // False when the library or one of them is missing; error() says which.
  [[nodiscard]] bool available();
  [[nodiscard]] const std::string& error() const { return error_; }

  // For LazyFunction: registers a name before the library is opened (static start-up only)
  // and gives the address found for it once available() is true.
  int add(const char* name);
  [[nodiscard]] void* address(int index) const { return addresses_[std::size_t(index)]; }

 private:
  const char* soname_;
  std::vector<const char*> names_;
  std::vector<void*> addresses_;
  std::once_flag once_;
  bool ok_ = false;
  std::string error_;
};

template <typename Fn>
class LazyFunction;

template <typename R, typename... Args>
class LazyFunction<R (*)(Args...)> {
 public:
  LazyFunction(LazyLibrary& library, const char* name) : library_(library), index_(library.add(name)) {}
  R operator()(Args... args) const { return pointer()(args...); }
  // The function's own address, for a library that is handed it as a callback.
  [[nodiscard]] auto pointer() const { return reinterpret_cast<R (*)(Args...)>(library_.address(index_)); }

 private:
  LazyLibrary& library_;
  int index_;
};

}  // namespace show

// Declares `name` as a stand-in for the library function of that name, with its type, found
// in `library` (a LazyLibrary) by that name.
#define SHOW_LAZY_FUNCTION(library, name) const ::show::LazyFunction<decltype(&::name)> name(library, #name)
