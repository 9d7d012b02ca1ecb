/*
 * Names are collected first and resolved together on the first available() call; a name's index in
 * names_ is also its address's index in addresses_.
 */
#include "platform/qt/LazyLibrary.h"

#include <dlfcn.h>

namespace show {

int LazyLibrary::add(const char* name) {
  // Only the pointer is kept, so the text must live until the lookup.
  names_.push_back(name);
  return int(names_.size()) - 1;
}

bool LazyLibrary::available() {
  // A failed attempt returns normally and so also uses up the flag: later calls give the same
  // false without retrying.
  std::call_once(once_, [this] {
    void* handle = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror() clears its message when read, so it is called once and the result kept.
      const char* why = ::dlerror();
      error_ = std::string(soname_) + " cannot be loaded" + (why ? std::string(" (") + why + ")" : "");
      return;
    }
    // Kept open for the program's life: decoders hold its functions.
    addresses_.assign(names_.size(), nullptr);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      addresses_[i] = ::dlsym(handle, names_[i]);
      if (!addresses_[i]) {
        error_ = std::string(soname_) + " has no " + names_[i];
        return;
      }
    }
    ok_ = true;
  });
  return ok_;
}

}  // namespace show
