/*
 * Defines the curl functions under their own names as forwarders into a library that curlLibrary()
 * opens on demand. Each one looks up its target a single time, in a function-local static, so
 * whatever the first call finds, or fails to find, holds for the rest of the run. With no target,
 * a stub answers a failure value of its return type, and those with output parameters fill them as
 * well, so callers go down their ordinary error paths. The two setopt stubs take variable
 * arguments, which cannot be passed through as they stand, and share setOption to unpack them.
 */
#include "platform/net/CURLLibrary.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <thread>

// Built on the first call, which the language makes safe between threads, and shared by all the
// stubs, so they resolve against one loaded library.
LazyLibrary& curlLibrary() {
    static LazyLibrary library(STELVANE_CURL_SONAME);
    return library;
}

namespace {

// The one argument after an option, read as the type the option's number says it has and
// handed on as that type.
template <class Handle, class Option, class Set>
auto setOption(Set set, Handle handle, Option option, va_list arguments) {
    // curl numbers its options in bands by argument type, and multi options follow the same bands.
    // The tests run upwards and the first match wins: CURLOPT_URL, 10002, is past the long band
    // and below 20000, so it is read as a pointer. The caller must pass exactly the band's type; a
    // plain int where a long is read is undefined behaviour.
    const long number = long(option);
    if (number < CURLOPTTYPE_OBJECTPOINT) return set(handle, option, va_arg(arguments, long));
    if (number < CURLOPTTYPE_FUNCTIONPOINT) return set(handle, option, va_arg(arguments, void*));
    // Function pointers travel as a function pointer type, not as void*, because C++ does not
    // promise that the two are interchangeable.
    if (number < CURLOPTTYPE_OFF_T) return set(handle, option, va_arg(arguments, void (*)()));
    if (number < CURLOPTTYPE_BLOB) return set(handle, option, va_arg(arguments, curl_off_t));
    return set(handle, option, va_arg(arguments, void*));
}

}  // namespace

// The stubs, one for each function of libcurl the connections call.

CURLcode curl_global_init(long flags) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_global_init);
    return function ? function(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_easy_init);
    return function ? function() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_easy_cleanup);
    if (function) function(handle);
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_easy_setopt);
    if (!function) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    // The result is held in a local because va_end must run before the function returns.
    const CURLcode result = setOption(function, handle, option, arguments);
    va_end(arguments);
    return result;
}

const char* curl_easy_strerror(CURLcode code) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_easy_strerror);
    // A string literal, so as with curl's own messages the caller must not free it.
    return function ? function(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_slist_append);
    // A null answer is also how curl reports a failed append; the list passed in is untouched and
    // still the caller's to free.
    return function ? function(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_slist_free_all);
    if (function) function(list);
}

CURLM* curl_multi_init(void) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_init);
    return function ? function() : nullptr;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_setopt);
    // The code fits the situation: without the library curl_multi_init has answered nullptr, so
    // the caller holds no usable multi handle.
    if (!function) return CURLM_BAD_HANDLE;
    va_list arguments;
    va_start(arguments, option);
    const CURLMcode result = setOption(function, multi, option, arguments);
    va_end(arguments);
    return result;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_add_handle);
    return function ? function(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_remove_handle);
    return function ? function(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_perform);
    if (function) return function(multi, running);
    // Zero running transfers lets a loop that waits for the count to drop come to an end instead
    // of reading an unset variable.
    if (running) *running = 0;
    return CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_info_read);
    if (function) return function(multi, left);
    if (left) *left = 0;
    return nullptr;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extraDescriptors[], unsigned int extraCount, int timeout, int* ready) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_poll);
    // Without the library a timeout of 250 sleeps 250 ms, 5000 is cut to 1000, and a negative one
    // does not sleep. The stub for curl_multi_wakeup cannot interrupt this sleep, which is why it
    // needs the cap.
    if (function) return function(multi, extraDescriptors, extraCount, timeout, ready);
    // Nothing to wait on: the caller's loop is not left to spin, and sees posted work within a
    // second.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeout, 0, 1000)));
    if (ready) *ready = 0;
    return CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_wakeup);
    return function ? function(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_timeout(CURLM* multi, long* milliseconds) {
    static const auto function = LAZY_FUNCTION(curlLibrary(), curl_multi_timeout);
    if (function) return function(multi, milliseconds);
    // In curl's convention -1 means that no timeout is set, so the caller picks its own wait.
    if (milliseconds) *milliseconds = -1;
    return CURLM_BAD_HANDLE;
}
