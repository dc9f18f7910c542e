/*
 * Opens mail composers in a fixed order: check that the device can send, build the composer, fill
 * in its content, close the modal in the way, then present. Text and CSV mails are presented from
 * the given controller, file and data mails from the screen visible after that closing. The
 * composer factory is the one piece of shared state, read each time a composer is built.
 */
#include "foundation/MailHelper.h"

#include "foundation/DebugHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MailComposeViewController.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/RaisedError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/UINavigationController.h"

namespace {

// Held inside a function so that it exists on first use, even if a factory is registered during
// static initialization. It starts empty.
std::function<MFMailComposeViewControllerPtr()>& composerFactory() {
    static std::function<MFMailComposeViewControllerPtr()> factory;
    return factory;
}

// Shows the alert itself, so a caller has only to stop when this answers false.
bool mailConfigured() {
    if (MFMailComposeViewController::canSendMail()) return true;
    MessageHelper::ShowMessage(LocalizedStrings::MailNotConfigured(), false);
    return false;
}

MFMailComposeViewControllerPtr newComposer(const std::string& recipient, const std::string& subject,
                                           const UIViewControllerPtr& delegate) {
    // With no factory, or one that returns null, the themed composer is built here, so callers can
    // use the result without a null test.
    auto& factory = composerFactory();
    MFMailComposeViewControllerPtr composer = factory ? factory() : nullptr;
    if (!composer) composer = std::make_shared<MailComposeViewController>();
    // The cast gives null for a controller that is not a mail-compose delegate; the composer then
    // reports its result to nobody.
    composer->setMailComposeDelegate(std::dynamic_pointer_cast<MFMailComposeViewControllerDelegate>(delegate));
    composer->setSubject(subject);
    composer->setToRecipients({recipient});
    return composer;
}

// Closes what the controller (or its navigation controller) shows modally.
void closeModal(UIViewController* controller) {
    if (!controller) return;
    if (controller->presentedViewController()) controller->dismissViewControllerAnimated(false);
    // Asked only after the first dismissal: if that already closed the modal both controllers
    // report, nothing is dismissed twice.
    UINavigationController* navigation = controller->navigationController();
    if (navigation && navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
}

// Presents from the navigation controller of `from` (or `from` itself when it has none).
void present(const MFMailComposeViewControllerPtr& composer, const UIViewControllerPtr& from) {
    // Without a controller there is nothing to present from, and the composer is dropped silently.
    if (!from) return;
    UIViewController* presenter = from->navigationController();
    if (!presenter) presenter = from.get();
    presenter->presentViewController(composer, true);
}

void presentFromVisibleScreen(const MFMailComposeViewControllerPtr& composer, const UIViewControllerPtr& delegate) {
    // The modal must go before the visible screen is looked up; otherwise the lookup could return
    // the very controller being dismissed.
    closeModal(delegate.get());
    UIViewControllerPtr visible = QuorAppDelegate::ApplicationDelegate()->currentViewController();
    present(composer, visible ? visible : delegate);
}

// The text's UTF-8 bytes, each ill-formed sequence replaced.
Bytes utf8Bytes(const std::string& text) {
    // The round trip through UTF-16 does the replacing; well-formed text comes back byte for byte.
    const std::string clean = utf8FromUTF16(utf16FromUTF8(text));
    return Bytes(clean.begin(), clean.end());
}

}  // namespace

// Replaces the previous factory for later composers; an empty function brings back the built-in
// choice.
void MailHelper::setComposerFactory(std::function<MFMailComposeViewControllerPtr()> factory) {
    composerFactory() = std::move(factory);
}

void MailHelper::sendEmailTo(const std::string& recipient, const std::string& subject, const std::string& body,
                             const UIViewControllerPtr& ViewController) {
    if (!mailConfigured()) return;
    auto composer = newComposer(recipient, subject, ViewController);
    // The false marks the body as plain text, so markup in it is shown literally rather than read
    // as HTML.
    composer->setMessageBody(body, false);
    closeModal(ViewController.get());
    present(composer, ViewController);
}

void MailHelper::sendEmailToWithAttachment(const std::string& recipient, const std::string& subject,
                                           const std::string& text, const UIViewControllerPtr& ViewController) {
    if (!mailConfigured()) return;
    auto composer = newComposer(recipient, subject, ViewController);
    composer->addAttachmentData(utf8Bytes(text), "text/csv", "data.csv");
    composer->setMessageBody(LocalizedStrings::AttachedCSV(), false);
    closeModal(ViewController.get());
    present(composer, ViewController);
}

void MailHelper::sendEmailToWithFile(const std::string& recipient, const std::string& subject,
                                     const std::string& filePath, const UIViewControllerPtr& ViewController,
                                     const std::string& mime) {
    if (!mailConfigured()) return;
    // The file is read before a composer is built or a modal closed, so a failed read leaves the
    // user's screen as it was, apart from the alert.
    NSError error;
    auto data = NSFileManager::defaultManager().contentsAtPath(filePath, &error);
    // Error codes are unique only within their domain, so both are compared; the same number from
    // another domain takes the general error path below.
    if (!data && error.domain() == NSCocoaErrorDomain && error.code() == NSFileReadNoSuchFileError) {
        // The start-up sends the error stream to the log: with Debug switched on since, or the
        // log mailed away, there is none until the next launch. The debug log keeps the error.
        DebugHelper::singleton().logError(error, false);
        // The constant is the English text and so also the key of the strings table, hence the
        // lookup here.
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(noDebugLogMessage), false);
        return;
    }
    if (!data) {
        // Any other read error, told as the documents folder's other file errors are: by its
        // reason.
        showRaisedError(error);
        return;
    }
    auto composer = newComposer(recipient, subject, ViewController);
    // The bytes are moved out, so data must not be used after this. The attachment is called
    // debug.log whatever the name in filePath.
    composer->addAttachmentData(std::move(*data), mime, "debug.log");
    composer->setMessageBody("Debug Info", false);
    presentFromVisibleScreen(composer, ViewController);
}

// The type of the third argument separates this overload from the path one; mime and the
// controller also stand in a different order. False comes only from the mail check, after its
// alert.
bool MailHelper::sendEmailToWithFile(const std::string& recipient, const std::string& subject, const Bytes& data,
                                     const std::string& mime, const std::string& fileName,
                                     const UIViewControllerPtr& ViewController) {
    if (!mailConfigured()) return false;
    auto composer = newComposer(recipient, subject, ViewController);
    composer->addAttachmentData(data, mime, fileName);
    composer->setMessageBody("", false);
    presentFromVisibleScreen(composer, ViewController);
    return true;
}
