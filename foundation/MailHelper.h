#pragma once

// Opens the mail composer with one recipient, a subject and either a text body or an
// attachment. Every method first asks whether the device can send mail; when it cannot, the
// information alert "Mail not Configured." is all that happens. The composer's result goes to
// the given view controller when it is a mail-compose delegate, which closes the composer.
//
// Main thread only.

#include <functional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/ui/UIViewController.h"

class MailHelper {
public:
    MailHelper() = delete;

    // What a mail of the debug log says when there is no log to attach.
    static constexpr const char* noDebugLogMessage =
        "There is no debug log to send: a new log starts at the next launch of Stelvane with Debug on.";

    // The body as plain text; the view controller's navigation controller presents.
    static void sendEmailTo(const std::string& recipient, const std::string& subject, const std::string& body,
                            const UIViewControllerPtr& ViewController);
    // The text as the attachment "data.csv" (text/csv), with "Please find the attached csv
    // file." as the body; presented as sendEmailTo.
    static void sendEmailToWithAttachment(const std::string& recipient, const std::string& subject,
                                          const std::string& text, const UIViewControllerPtr& ViewController);
    // The file's content as the attachment "debug.log" of the given type, "Debug Info" as the
    // body; presented by the navigation controller of the visible screen. A file that is not
    // there is a log not started yet, and noDebugLogMessage says so; one that cannot be read
    // is shown as an error instead. The debug log keeps the whole error either way.
    static void sendEmailToWithFile(const std::string& recipient, const std::string& subject, const std::string& filePath,
                                    const UIViewControllerPtr& ViewController, const std::string& mime);
    // The data as an attachment of that type and name, no body; presented as the previous one.
    // Whether the composer opened.
    static bool sendEmailToWithFile(const std::string& recipient, const std::string& subject, const Bytes& data,
                                    const std::string& mime, const std::string& fileName,
                                    const UIViewControllerPtr& ViewController);

    // The composer to open: the interface toolkit registers its themed one; until then the
    // platform's.
    static void setComposerFactory(std::function<MFMailComposeViewControllerPtr()> factory);
};
