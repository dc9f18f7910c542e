#pragma once

// Every error and information message reaches the user through here, as one alert titled
// with the localized "Error" or "Information" and closed with "OK"; an error object becomes
// the application's one exception, "STVException"; and the checks forms run before saving.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/MessagePresenter.h"
#include "foundation/MessageRecorder.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

class UITextField;

inline constexpr const char* STVException = "STVException";

class MessageHelper {
public:
    MessageHelper() = delete;

    // An alert with the message, titled "Error" when `error` is true, else "Information", with
    // the one button "OK" and no delegate. One level of ignored touches ends first, so the
    // user can always close it. Returns at once: the alert goes up on the main queue, and a
    // message from another thread goes there before it is presented or recorded.
    static void ShowMessage(const std::string& message, bool error);
    // The messages joined with CR LF, as one alert.
    static void ShowMultipleMessage(const std::vector<std::string>& messages, bool error);
    // Nothing for nil; otherwise logs the error and shows it as an error alert the way the
    // platform prints an error: "Error Domain=<domain> Code=<code> \"<description>\"
    // UserInfo={<key>=<value>, ...}" (NSError::debugDescription).
    static void ShowError(const std::optional<NSError>& error);
    // Nothing for nil; otherwise logs the exception and shows its reason as an error.
    static void ShowException(const std::optional<NSException>& exception);
    // Nothing for nil; otherwise raises NSException "STVException" with the error's localized
    // description as its reason.
    static void throwIfError(const std::optional<NSError>& error);

    // ----- Checks before saving: never raise; at most one message for all failures -----

    // True when the list is empty or starts with nullptr (the list ends at the first nullptr),
    // or every field holds text; otherwise shows "Please enter valid data." as an error and
    // answers false.
    static bool ValidateTextFields(std::initializer_list<const UITextField*> fields);
    static bool ValidateTextFields(const std::vector<const UITextField*>& fields);
    // The same test on strings.
    static bool ValidateTextString(const std::vector<std::string>& strings);
    // Without a message: every property the class declares itself (but "uid") must have a
    // value, and a string value at least one character; when they all pass, the same for the
    // superclass, up to (not including) the root class.
    static bool ValidateTextStringInObject(const Object& object, const PropertyTable& ClassType);
    // Every string value (but the one under "uid") must have at least one character; values of
    // other kinds are not examined. On failure shows "Please enter valid data." as an error.
    static bool ValidateTextStringInDict(const Dictionary& dictionary);

    // The presenter alerts go to, on the main queue; nullptr puts the default back, which shows
    // a real alert on the main queue and keeps a copy in the recorder. Main queue only.
    static void setPresenter(std::shared_ptr<MessagePresenter> presenter);
    static std::shared_ptr<MessagePresenter> presenter();
    // Every alert the default presenter showed (the latest ones), for tests and the log. Main
    // queue only.
    static MessageRecorder& recorder();
};
