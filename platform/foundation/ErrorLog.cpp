/*
 * Sends each logged line to the innermost live capture or, with none alive, to stderr. Captures
 * form a stack linked through outer_, and one mutex guards both its top and the captured lines.
 */
#include "platform/foundation/ErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Guards the current capture and its lines: any thread may log while a test reads.
std::mutex& captureMutex() {
    static std::mutex* mutex = new std::mutex();  // outlives every thread that logs at exit
    return *mutex;
}

ErrorLogCapture* current = nullptr;

}  // namespace

void logLine(std::string_view line) {
    {
        std::lock_guard lock(captureMutex());
        if (current) {
            current->lines_.emplace_back(line);
            return;
        }
    }
    // The lock is already released, so a slow stream does not hold up other loggers. The newline
    // is joined first so that one fwrite carries the whole line.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

ErrorLogCapture::ErrorLogCapture() {
    std::lock_guard lock(captureMutex());
    outer_ = current;
    current = this;
}

ErrorLogCapture::~ErrorLogCapture() {
    std::lock_guard lock(captureMutex());
    if (current == this) current = outer_;
}

std::vector<std::string> ErrorLogCapture::lines() const {
    std::lock_guard lock(captureMutex());
    // The copy is made before the lock is released.
    return lines_;
}

bool ErrorLogCapture::contains(std::string_view text) const {
    std::lock_guard lock(captureMutex());
    return std::any_of(lines_.begin(), lines_.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
}
