#pragma once

// The mail composer, a recorded stand-in: there is no mail system to hand a message to. A
// composer that comes on screen records the mail it holds (recipients, subject, body and
// attachments, read back by composedMails), writes one line about it to the error stream and
// shows it as a simple screen with "Cancel" and "Send". Either button tells the mail-compose
// delegate, which closes the composer; without a delegate the composer closes itself.
//
// Whether the device can send mail (has a mail account) is a setting of the substitute.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UINavigationController.h"

class MFMailComposeViewController;
using MFMailComposeViewControllerPtr = std::shared_ptr<MFMailComposeViewController>;

enum class MFMailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                          MFMailComposeResult result,
                                                          const std::optional<NSError>& error) {}
};

struct MailAttachment {
    std::string fileName;
    std::string mimeType;
    Bytes data;
};

struct ComposedMail {
    std::vector<std::string> toRecipients;
    std::string subject;
    std::string body;
    bool isHTML = false;
    std::vector<MailAttachment> attachments;
};

class MFMailComposeViewController : public UINavigationController {
public:
    MFMailComposeViewController();
    ~MFMailComposeViewController() override;

    std::string className() const override { return "MFMailComposeViewController"; }

    // Whether a mail account is set up; true unless the substitute is told otherwise.
    static bool canSendMail();
    static void setCanSendMail(bool canSendMail);

    std::weak_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return mailComposeDelegate_; }
    void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate) {
        mailComposeDelegate_ = std::move(delegate);
    }

    void setToRecipients(std::vector<std::string> recipients);
    void setSubject(std::string subject);
    void setMessageBody(std::string body, bool isHTML);
    void addAttachmentData(Bytes data, std::string mimeType, std::string fileName);
    const ComposedMail& mail() const { return mail_; }

    // What the buttons do: tells the delegate (or closes the composer when there is none).
    void finishWithResult(MFMailComposeResult result);

    void viewWillAppear(bool animated) override;

    // Every mail that came on screen, oldest first.
    static std::vector<ComposedMail> composedMails();
    static void clearComposedMails();

private:
    void refreshContent();

    ComposedMail mail_;
    std::weak_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate_;
    bool recorded_ = false;
};
