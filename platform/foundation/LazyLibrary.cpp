#include "platform/foundation/LazyLibrary.h"

#include <dlfcn.h>

LazyLibrary::LazyLibrary(std::string soname) : soname_(std::move(soname)) {}

void LazyLibrary::open() {
    std::call_once(opened_, [this] {
        // Local: its names are offered to no library opened later; now: what it lacks fails
        // here, not in the middle of some later call.
        void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            std::lock_guard lock(errorMutex_);
            error_ = why ? why : soname_ + ": cannot be opened";
            return;
        }
        handle_ = handle;
    });
}

void* LazyLibrary::symbol(const char* name) {
    open();
    if (!handle_) return nullptr;
    void* address = ::dlsym(handle_.load(), name);
    if (!address) {
        std::lock_guard lock(errorMutex_);
        error_ = soname_ + ": no function " + name;
    }
    return address;
}

bool LazyLibrary::isLoaded() const { return handle_.load() != nullptr; }

std::string LazyLibrary::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}
