/*
 * Turns messages, errors, exceptions and failed form checks into alerts for the current presenter.
 * Whatever is shown passes through ShowMessage, which moves to the main queue first, so the
 * presenter and the recorder are used there without a lock. The default presenter records an alert
 * and then queues a real one; an installed presenter takes over both jobs. Two methods show
 * nothing: throwIfError raises, and the object check only answers.
 */
#include "foundation/MessageHelper.h"

#include "foundation/DebugHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/ShownText.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITextField.h"

namespace {

// Filled by the default presenter alone; alerts given to an installed presenter do not appear
// here.
std::shared_ptr<MessageRecorder>& defaultRecorder() {
    static auto recorder = std::make_shared<MessageRecorder>();
    return recorder;
}

// The default: a real alert, put up on the main queue, and a copy in the recorder.
class AlertPresenter : public MessagePresenter {
public:
    void present(const MessageAlert& alert) override {
        // Recorded at once, while the real alert waits for a later turn of the main queue. The
        // block copies the alert because the reference may be gone by then.
        defaultRecorder()->present(alert);
        DispatchQueue::main()->async([alert] {
            // A running request may be ignoring touches; the user must be able to close this.
            UIApplication::sharedApplication().endIgnoringInteractionEvents();
            UIAlertView::initWithTitle(alert.title, alert.message, {}, alert.button)->show();
        });
    }
};

// Main queue only, as the recorder.
std::shared_ptr<MessagePresenter>& installedPresenter() {
    static std::shared_ptr<MessagePresenter> presenter;
    return presenter;
}

const std::shared_ptr<MessagePresenter>& alertPresenter() {
    static const std::shared_ptr<MessagePresenter> presenter = std::make_shared<AlertPresenter>();
    return presenter;
}

// Its constant false lets the checks write "valid || showInvalidData()", which shows the message
// only on failure and passes the answer on.
bool showInvalidData() {
    MessageHelper::ShowMessage(LocalizedStrings::InvalidData(), true);
    return false;
}

}  // namespace

void MessageHelper::ShowMessage(const std::string& message, bool error) {
    // The presenter and the recorder belong to the main queue: a message from elsewhere goes there.
    if (!DispatchQueue::isMainThread()) {
        // Captured by value, as the caller's string may be gone when the block runs. The second
        // call finds itself on the main thread and goes on.
        DispatchQueue::main()->async([message, error] { ShowMessage(message, error); });
        return;
    }
    MessageAlert alert{error ? LocalizedStrings::Error() : LocalizedStrings::Information(), shownText(message), "OK", error};
    presenter()->present(alert);
}

void MessageHelper::ShowMultipleMessage(const std::vector<std::string>& messages, bool error) {
    std::string joined;
    // The separator goes before each message except the first: "a" and "b" give "a\r\nb". An empty
    // list still shows an alert, with empty text.
    for (std::size_t i = 0; i < messages.size(); ++i) joined += (i ? "\r\n" : "") + messages[i];
    ShowMessage(joined, error);
}

void MessageHelper::ShowError(const std::optional<NSError>& error) {
    if (!error) return;
    DebugHelper::singleton().logError(error, false);
    // The whole error, as the platform prints one: a person can quote its domain and code.
    ShowMessage(error->debugDescription(), true);
}

void MessageHelper::ShowException(const std::optional<NSException>& exception) {
    if (!exception) return;
    DebugHelper::singleton().logException(exception, false);
    ShowMessage(exception->reason(), true);
}

void MessageHelper::throwIfError(const std::optional<NSError>& error) {
    if (!error) return;
    // Neither logs nor shows the error; that is left to whoever catches the exception.
    NSException::raise(STVException, error->localizedDescription());
}

bool MessageHelper::ValidateTextFields(std::initializer_list<const UITextField*> fields) {
    return ValidateTextFields(std::vector<const UITextField*>(fields));
}

bool MessageHelper::ValidateTextFields(const std::vector<const UITextField*>& fields) {
    bool valid = true;
    for (const UITextField* field : fields) {
        // Fields after the first null are not examined: a filled field, null, then an empty field
        // passes, while an empty field before the null fails.
        if (!field) break;
        if (field->text().empty()) valid = false;
    }
    return valid || showInvalidData();
}

bool MessageHelper::ValidateTextString(const std::vector<std::string>& strings) {
    bool valid = true;
    for (const std::string& text : strings)
        if (text.empty()) valid = false;
    return valid || showInvalidData();
}

bool MessageHelper::ValidateTextStringInObject(const Object& object, const PropertyTable& ClassType) {
    const PropertyTable* root = &Object::classProperties();
    // Climbs from ClassType towards the root class, testing the properties each class declares
    // itself. Passing the root class itself examines nothing and answers true.
    for (const PropertyTable* cls = &ClassType; cls && cls != root; cls = cls->superclass()) {
        for (const Property& property : cls->ownProperties()) {
            if (property.name == "uid" || !property.read) continue;
            const Value value = property.read(object);
            // A missing value fails here, but a number such as 0 passes, since only strings are
            // tested for emptiness.
            if (value.isNone() || (value.isString() && value.asString().empty())) return false;
        }
    }
    return true;
}

bool MessageHelper::ValidateTextStringInDict(const Dictionary& dictionary) {
    bool valid = true;
    for (const auto& [key, value] : dictionary)
        if (key != "uid" && value.isString() && value.asString().empty()) valid = false;
    return valid || showInvalidData();
}

void MessageHelper::setPresenter(std::shared_ptr<MessagePresenter> presenter) {
    installedPresenter() = std::move(presenter);
}

std::shared_ptr<MessagePresenter> MessageHelper::presenter() {
    // Returned as a shared pointer, so a presenter replaced during its own present call lives
    // until that call ends.
    if (installedPresenter()) return installedPresenter();
    return alertPresenter();
}

MessageRecorder& MessageHelper::recorder() { return *defaultRecorder(); }
