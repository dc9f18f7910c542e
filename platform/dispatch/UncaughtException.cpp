#include "platform/dispatch/UncaughtException.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace {

std::mutex handlerMutex;  // guards handler: set from any thread, read at every escape
std::shared_ptr<const NSUncaughtExceptionHandler> handler;

std::shared_ptr<const NSUncaughtExceptionHandler> currentHandler() {
    std::lock_guard lock(handlerMutex);
    return handler;
}

[[noreturn]] void terminateWith(const NSException& exception) {
    // Straight to the stream, not logLine: the process ends next, and a capture would keep its last words.
    std::fprintf(stderr, "*** Terminating app due to uncaught exception '%s', reason: '%s'\n",
                 exception.name().c_str(), exception.reason().c_str());
    std::fflush(stderr);
    std::terminate();
}

// noexcept: a handler that throws (as one does to end the process on purpose) terminates.
void report(const NSException& exception) noexcept {
    auto installed = currentHandler();
    if (!installed || !*installed) terminateWith(exception);
    (*installed)(exception);
}

}  // namespace

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler newHandler) {
    auto installed = newHandler ? std::make_shared<const NSUncaughtExceptionHandler>(std::move(newHandler)) : nullptr;
    std::lock_guard lock(handlerMutex);
    handler = std::move(installed);
}

NSUncaughtExceptionHandler NSGetUncaughtExceptionHandler() {
    auto installed = currentHandler();
    return installed ? *installed : NSUncaughtExceptionHandler();
}

void performCallout(const std::function<void()>& block) noexcept {
    // The handler runs outside the catch clause, so it may raise and catch exceptions of its
    // own (or run a nested run loop) freely.
    std::optional<NSException> escaped;
    try {
        block();
        return;
    } catch (const NSException& exception) {
        escaped.emplace(exception);
    } catch (const std::exception& exception) {
        escaped.emplace(NSGenericException, exception.what());
    } catch (...) {
        escaped.emplace(NSGenericException, "An exception of unknown type was raised.");
    }
    report(*escaped);
}
