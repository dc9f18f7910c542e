#pragma once

// Every error and information message reaches the user through here, as one alert titled
// with the localized "Error" or "Information" and closed with "OK"; an error object becomes
// the application's one exception, "STVException".

#include <memory>
#include <optional>
#include <string>

#include "foundation/MessagePresenter.h"
#include "foundation/MessageRecorder.h"
#include "platform/foundation/NSError.h"

inline constexpr const char* STVException = "STVException";

class MessageHelper {
public:
    MessageHelper() = delete;

    // An alert with the message, titled "Error" when `error` is true, else "Information".
    // Callable from any thread; returns at once.
    static void ShowMessage(const std::string& message, bool error);
    // Nothing for nil; otherwise logs the error and shows its full description as an error.
    static void ShowError(const std::optional<NSError>& error);
    // Nothing for nil; otherwise raises NSException "STVException" with the error's localized
    // description as its reason.
    static void throwIfError(const std::optional<NSError>& error);

    // The presenter alerts go to; nullptr puts the recorder back.
    static void setPresenter(std::shared_ptr<MessagePresenter> presenter);
    static std::shared_ptr<MessagePresenter> presenter();
    // The recorder that receives the alerts while no other presenter is set.
    static MessageRecorder& recorder();
};
