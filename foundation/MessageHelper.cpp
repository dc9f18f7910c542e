#include "foundation/MessageHelper.h"

#include <cstdio>
#include <mutex>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSException.h"

namespace {

std::shared_ptr<MessageRecorder>& defaultRecorder() {
    static auto recorder = std::make_shared<MessageRecorder>();
    return recorder;
}

// Guards installedPresenter(): alerts may be shown from any thread.
std::mutex presenterMutex;

std::shared_ptr<MessagePresenter>& installedPresenter() {
    static std::shared_ptr<MessagePresenter> presenter;
    return presenter;
}

}  // namespace

void MessageHelper::ShowMessage(const std::string& message, bool error) {
    MessageAlert alert{error ? LocalizedStrings::Error() : LocalizedStrings::Information(), message, "OK", error};
    presenter()->present(alert);
}

void MessageHelper::ShowError(const std::optional<NSError>& error) {
    if (!error) return;
    std::fprintf(stderr, "Stelvane error: %s\n", error->description().c_str());
    ShowMessage(error->description(), true);
}

void MessageHelper::throwIfError(const std::optional<NSError>& error) {
    if (!error) return;
    NSException::raise(STVException, error->localizedDescription());
}

void MessageHelper::setPresenter(std::shared_ptr<MessagePresenter> presenter) {
    std::lock_guard lock(presenterMutex);
    installedPresenter() = std::move(presenter);
}

std::shared_ptr<MessagePresenter> MessageHelper::presenter() {
    std::lock_guard lock(presenterMutex);
    if (installedPresenter()) return installedPresenter();
    return defaultRecorder();
}

MessageRecorder& MessageHelper::recorder() { return *defaultRecorder(); }
