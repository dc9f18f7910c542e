#pragma once

// A shared library opened the first time one of its functions is wanted, for what only some
// screens need (PDF pages, the window's display): a start that never asks for it does not pay
// for loading it and the libraries it brings. The program is linked without it; a file of stubs
// beside the code that calls it defines each function it calls under the library's own name,
// and each stub calls through to the library's function once it is found.
//
// Thread-safe: the library is opened once, whichever thread asks first.

#include <atomic>
#include <mutex>
#include <string>

class LazyLibrary {
public:
    // The name the library is opened by (its soname, such as "libpoppler-glib.so.8").
    explicit LazyLibrary(std::string soname);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of the library's function, or nullptr when the library or the function is
    // missing (error() then says why).
    void* symbol(const char* name);
    // The function, typed as the library's header declares it: lazyFunction<decltype(f)>("f").
    template <class Function>
    Function* function(const char* name) {
        return reinterpret_cast<Function*>(symbol(name));
    }

    // Whether it is open: asks for nothing.
    bool isLoaded() const;
    const std::string& soname() const { return soname_; }
    // Why the library or a function could not be had; empty while nothing failed.
    std::string error() const;

private:
    void open();

    const std::string soname_;
    std::once_flag opened_;
    std::atomic<void*> handle_{nullptr};
    mutable std::mutex errorMutex_;  // guards error_: written by whichever thread failed to find something
    std::string error_;
};

// One stub's function, looked up on its first call and kept: `static const auto f =
// LAZY_FUNCTION(library, name);` then `f ? f(...) : <what a failure answers>`.
#define LAZY_FUNCTION(library, name) (library).function<decltype(::name)>(#name)
