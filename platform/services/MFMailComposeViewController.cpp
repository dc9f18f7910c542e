/*
 * Gathers a mail through the setters and, when the composer is about to appear, turns it into
 * labels, a log line and a recorded copy. The root controller is a private sheet that only draws
 * what refreshContent() hands it, so a setter called while the composer is up shows nothing new
 * until the next appearance. Button taps travel back from the sheet through its navigation
 * controller to finishWithResult(). The recorded list is shared by every composer in the process
 * and has no lock.
 */
#include "platform/services/MFMailComposeViewController.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"

namespace {

std::atomic<bool> mailAccount{true};

// Built on first use and returned by reference, so changes made through it last; composedMails()
// hands its callers a copy instead.
std::vector<ComposedMail>& composed() {
    static std::vector<ComposedMail> mails;
    return mails;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string attachmentLine(const MailAttachment& attachment) {
    return attachment.fileName + " (" + attachment.mimeType + ", " + std::to_string(attachment.data.size()) + " bytes)";
}

// The screen inside the composer: the mail as labels, one under the other.
class MailSheetController : public UIViewController {
public:
    std::string className() const override { return "MFMailComposeSheet"; }

    void show(const ComposedMail& mail) {
        UIView* root = view();
        // Labels of an earlier appearance go first, or the new ones would be stacked below them.
        for (const auto& label : labels_) label->removeFromSuperview();
        labels_.clear();
        std::vector<std::string> lines = {"To: " + joined(mail.toRecipients, ", "), "Subject: " + mail.subject};
        for (const auto& attachment : mail.attachments) lines.push_back("Attachment: " + attachmentLine(attachment));
        for (const std::string& line : lines) add(root, line, 1);
        // Zero lines lets the body wrap over as many lines as it needs, while each line above it
        // stays a single line.
        add(root, mail.body, 0);
        layout();
    }

    // The buttons are in place before the bar is first laid out; they reach the composer
    // that holds the sheet when tapped.
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        navigationItem()->setLeftBarButtonItem(button("Cancel", MFMailComposeResult::Cancelled));
        navigationItem()->setRightBarButtonItem(button("Send", MFMailComposeResult::Sent));
    }

    void viewDidLayoutSubviews() override { layout(); }

private:
    UIBarButtonItemPtr button(const char* title, MFMailComposeResult result) {
        // Weak, because the sheet's navigation item holds the button: a strong pointer in the
        // action would close a cycle and keep the sheet alive. A tap does nothing once the sheet
        // is gone or sits outside a composer.
        std::weak_ptr<UIViewController> weak = self();
        return UIBarButtonItem::initWithTitle(title, UIBarButtonItemStyle::Plain, [weak, result](UIBarButtonItem&) {
            auto sheet = weak.lock();
            if (auto composer = sheet ? dynamic_cast<MFMailComposeViewController*>(sheet->navigationController()) : nullptr)
                composer->finishWithResult(result);
        });
    }

    void add(UIView* root, const std::string& text, int lines) {
        auto label = std::make_shared<UILabel>();
        label->setText(text);
        label->setNumberOfLines(lines);
        label->setFont(UIFont::systemFontOfSize(15));
        root->addSubview(label);
        labels_.push_back(label);
    }

    // Stacks the labels downwards from y 16, with a margin of 20 on each side and a gap of 8. In a
    // view 320 wide each label is 280 wide, and two labels of the minimum height 22 land at y 16
    // and 46. A view narrower than 40 gives width 0, not a negative one.
    void layout() {
        if (!isViewLoaded()) return;
        const double width = std::max(0.0, view()->bounds().size.width - 40);
        double y = 16;
        for (const auto& label : labels_) {
            const double height = std::max(22.0, label->sizeThatFits(CGSizeMake(width, 10000)).height);
            label->setFrame(CGRectMake(20, y, width, height));
            y += height + 8;
        }
    }

    std::vector<std::shared_ptr<UILabel>> labels_;
};

}  // namespace

MFMailComposeViewController::MFMailComposeViewController() : UINavigationController(std::make_shared<MailSheetController>()) {}

MFMailComposeViewController::~MFMailComposeViewController() = default;

bool MFMailComposeViewController::canSendMail() { return mailAccount.load(); }

void MFMailComposeViewController::setCanSendMail(bool canSendMail) { mailAccount.store(canSendMail); }

void MFMailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
    mail_.toRecipients = std::move(recipients);
}

void MFMailComposeViewController::setSubject(std::string subject) { mail_.subject = std::move(subject); }

void MFMailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    mail_.body = std::move(body);
    mail_.isHTML = isHTML;
}

void MFMailComposeViewController::addAttachmentData(Bytes data, std::string mimeType, std::string fileName) {
    mail_.attachments.push_back(MailAttachment{std::move(fileName), std::move(mimeType), std::move(data)});
}

void MFMailComposeViewController::viewWillAppear(bool animated) {
    UINavigationController::viewWillAppear(animated);
    refreshContent();
    // The screen is redrawn at each appearance, but the log line and the record are made once per
    // composer, so coming back to it does not count the mail twice. Changes made after the first
    // appearance do not reach the record.
    if (recorded_) return;
    recorded_ = true;
    std::vector<std::string> names;
    for (const auto& attachment : mail_.attachments) names.push_back(attachmentLine(attachment));
    logLine("Mail composed: to " + joined(mail_.toRecipients, ", ") + "; subject \"" + mail_.subject + "\"; body " +
            std::to_string(mail_.body.size()) + " bytes; attachments: " + (names.empty() ? "none" : joined(names, ", ")));
    composed().push_back(mail_);
}

void MFMailComposeViewController::refreshContent() {
    // An empty stack or a different root controller gives null here, and then nothing is drawn.
    auto sheet = std::dynamic_pointer_cast<MailSheetController>(viewControllers().empty() ? nullptr : viewControllers().front());
    if (!sheet) return;
    sheet->setTitle(mail_.subject.empty() ? "New Message" : mail_.subject);
    sheet->show(mail_);
}

void MFMailComposeViewController::finishWithResult(MFMailComposeResult result) {
    // The delegate may close the composer and drop the last reference to it.
    auto keep = self();
    // A delegate that has been destroyed counts as none, since its weak pointer locks to null.
    if (auto delegate = mailComposeDelegate_.lock())
        delegate->mailComposeControllerDidFinishWithResult(*this, result, std::nullopt);
    else
        dismissViewControllerAnimated(true);
}

std::vector<ComposedMail> MFMailComposeViewController::composedMails() {
    return composed();
}

void MFMailComposeViewController::clearComposedMails() {
    composed().clear();
}
