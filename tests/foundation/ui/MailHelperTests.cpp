// Mailing from a screen: the account check, what the composer is given, who presents it and
// who hears the result.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/MailComposeViewController.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/Preferences.h"
#include "foundation/Theme.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "tests/foundation/StoreHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Calls MailHelper's mailing functions the way a screen would and checks what ends up in the
// composer, in the alerts and in the screen's list of results. A call hands over a presenting
// screen; composer() lets the interface settle and returns what the navigation controller then
// presents, and the mail itself is read from the platform's static list. Tapping Send or Cancel
// ends the round, and the result travels back to MailingScreen. The can-send switch and the list
// of mails are static and outlive a test, so the fixture resets both before and after.
std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Copies by iterator and not by C string, so zero bytes inside the text survive into the
// attachment data.
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A screen that mails: as the mail-compose delegate it keeps the result and closes the composer.
class MailingScreen : public UIViewController, public MFMailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult result,
                                                  const std::optional<NSError>&) override {
        results.push_back(result);
        // Closed without animation, because the tests look at presentedViewController() straight
        // after the tap.
        controller.dismissViewControllerAnimated(false);
    }
    std::vector<MFMailComposeResult> results;
};

class MailHelperTest : public StoreHome {
protected:
    // The base set-up comes first, since the delegate used at the end belongs to the fresh home.
    // The source given to the delegate is a function, so it answers with the controller visible
    // when it is asked, not the one visible now.
    void SetUp() override {
        StoreHome::SetUp();
        MFMailComposeViewController::clearComposedMails();
        MFMailComposeViewController::setCanSendMail(true);
        navigation = std::make_shared<UINavigationController>(screen);
        ui.setRoot(navigation);
        delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
    }
    void TearDown() override {
        MFMailComposeViewController::setCanSendMail(true);
        MFMailComposeViewController::clearComposedMails();
        StoreHome::TearDown();
    }
    // Settling first lets a presentation still under way finish. The cast gives null both when
    // nothing is presented and when something other than a composer is, so the same call serves to
    // prove that no composer came up.
    std::shared_ptr<MFMailComposeViewController> composer() {
        ui.settle();
        return std::dynamic_pointer_cast<MFMailComposeViewController>(navigation->presentedViewController());
    }

    UIDriver ui;
    std::shared_ptr<MailingScreen> screen = std::make_shared<MailingScreen>();
    // Empty until SetUp builds it around the screen; the driver then has the same controller as
    // its root.
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(MailHelperTest, WithoutAnAccountOnlyTheAlertShows) {
    MFMailComposeViewController::setCanSendMail(false);
    const std::string log = home() + "/debug.log";
    std::ofstream(log) << "line";
    MailHelper::sendEmailTo("a@example.com", "Query", "select 1", screen);
    MailHelper::sendEmailToWithAttachment("a@example.com", "Grid", "a,b", screen);
    MailHelper::sendEmailToWithFile("support@example.com", "Debug", log, screen, "text/plain");
    MailHelper::sendEmailToWithFile("a@example.com", "Report", bytes("%PDF"), "application/pdf", "report.pdf", screen);
    // Four calls, four alerts: the missing account is reported per call and in the same words for
    // text, CSV, a file by path and data in memory.
    ASSERT_EQ(alerts().size(), 4u);
    for (const auto& alert : alerts()) {
        EXPECT_EQ(alert.title, "Information");
        EXPECT_EQ(alert.message, "Mail not Configured.");
    }
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    EXPECT_FALSE(composer());
}

TEST_F(MailHelperTest, EachKindOfMailCarriesItsBodyAndAttachment) {
    std::filesystem::create_directories(home());
    const std::string log = home() + "/debug.log";
    std::ofstream(log, std::ios::binary) << "Crash: boom\n";
    struct Case {
        const char* what;
        std::function<void()> send;
        std::string body;
        // An empty list means that the mail must have no attachment at all.
        std::vector<std::string> attachment;  // name, MIME type, bytes
    };
    // The byte FF cannot occur in UTF-8, so the CSV case expects it to arrive as EF BF BD, the
    // replacement character, with the letters on both sides unchanged. The file case passes no
    // name and expects the last part of the path, debug.log; the data case passes its name and
    // expects an empty body.
    const Case cases[] = {
        {"text body", [&] { MailHelper::sendEmailTo("a@example.com", "Subject", "select 1;", screen); }, "select 1;", {}},
        {"csv text",
         [&] { MailHelper::sendEmailToWithAttachment("a@example.com", "Subject", "Grüße,\xFF✓", screen); },
         "Please find the attached csv file.",
         {"data.csv", "text/csv", "Grüße,\xEF\xBF\xBD✓"}},
        {"debug log file",
         [&] { MailHelper::sendEmailToWithFile("a@example.com", "Subject", log, screen, "text/plain"); },
         "Debug Info",
         {"debug.log", "text/plain", "Crash: boom\n"}},
        {"report data",
         [&] {
             // The length 6 is needed: four characters, a zero byte and 01. Without it the string
             // would end at the zero and hold four bytes.
             MailHelper::sendEmailToWithFile("a@example.com", "Subject", bytes(std::string("%PDF\0\x01", 6)),
                                             "application/pdf", "Orders.pdf", screen);
         },
         "",
         {"Orders.pdf", "application/pdf", std::string("%PDF\0\x01", 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list gathers mails across calls, so it is emptied here to make the count of one
        // below belong to this case.
        MFMailComposeViewController::clearComposedMails();
        c.send();
        auto shown = composer();
        ASSERT_TRUE(shown);
        const auto mails = MFMailComposeViewController::composedMails();
        // Stops the test on a wrong count, before mails[0] is read.
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].toRecipients, std::vector<std::string>{"a@example.com"});
        EXPECT_EQ(mails[0].subject, "Subject");
        EXPECT_EQ(mails[0].body, c.body);
        EXPECT_FALSE(mails[0].isHTML);
        if (c.attachment.empty()) {
            EXPECT_TRUE(mails[0].attachments.empty());
        } else {
            ASSERT_EQ(mails[0].attachments.size(), 1u);
            EXPECT_EQ(mails[0].attachments[0].fileName, c.attachment[0]);
            EXPECT_EQ(mails[0].attachments[0].mimeType, c.attachment[1]);
            EXPECT_EQ(text(mails[0].attachments[0].data), c.attachment[2]);
        }
        // The screen is the composer's delegate: Send reaches it, and it closes the composer.
        ASSERT_TRUE(ui.tap("Send"));
        // The next case presents from the same navigation controller, so the composer has to be
        // gone by now.
        EXPECT_FALSE(navigation->presentedViewController());
    }
    // The results are not cleared between cases: four cases, each ended with Send, leave four
    // entries.
    EXPECT_EQ(screen->results, std::vector<MFMailComposeResult>(4, MFMailComposeResult::Sent));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(MailHelperTest, TheComposerReplacesAModalAndCancelReachesTheScreen) {
    navigation->presentViewController(std::make_shared<UIViewController>(), false);
    ui.settle();
    MailHelper::sendEmailTo("a@example.com", "Query", "select 1;", screen);
    // Had the composer been put on top of the first modal, the navigation controller would still
    // present that plain controller and the cast would give null.
    ASSERT_TRUE(composer());
    EXPECT_TRUE(ui.viewWithText("To: a@example.com"));
    ASSERT_TRUE(ui.tap("Cancel"));
    EXPECT_EQ(screen->results, std::vector<MFMailComposeResult>{MFMailComposeResult::Cancelled});
    // The modal that was replaced does not come back once the composer closes.
    EXPECT_FALSE(navigation->presentedViewController());
}

// The look is read when the composer loads and when the status bar asks, so a dark bar gives
// light status-bar content and a light bar the default; without a look the platform's stays.
TEST_F(MailHelperTest, TheComposerWearsTheCurrentLook) {
    struct Case {
        UIColor toolbar;
        UIStatusBarStyle statusBar;
    };
    // The whites 0.81 and 0.8 sit on either side of the limit: a bar at exactly 0.8 still counts
    // as dark and gets light content.
    for (const Case& c : {Case{UIColor::colorWithRed(0, 0.3, 0.6, 1), UIStatusBarStyle::LightContent},
                          Case{UIColor::colorWithWhite(0.81, 1), UIStatusBarStyle::Default},
                          Case{UIColor::colorWithWhite(0.8, 1), UIStatusBarStyle::LightContent}}) {
        auto theme = Theme::getDefaultTheme();
        theme->setToolbarColor(c.toolbar);
        theme->setButtonTitleColor(UIColor::colorWithRed(1, 0.5, 0, 1));
        // The look has to be on the delegate before the mail is sent, because the composer reads
        // its bar colours while loading.
        delegate()->setCurrentStyle(theme);
        MailHelper::sendEmailTo("a@example.com", "Query", "select 1;", screen);
        auto themed = std::dynamic_pointer_cast<MailComposeViewController>(composer());
        ASSERT_TRUE(themed);
        UINavigationBar* bar = themed->navigationBar();
        EXPECT_FALSE(bar->isTranslucent());
        EXPECT_EQ(bar->barTintColor(), c.toolbar);
        EXPECT_EQ(bar->tintColor(), UIColor::colorWithRed(1, 0.5, 0, 1));
        EXPECT_EQ(themed->preferredStatusBarStyle(), c.statusBar);
        // Closing the composer lets the next colour be tried on a newly presented one.
        ASSERT_TRUE(ui.tap("Cancel"));
    }
}

TEST_F(MailHelperTest, AComposerWithoutDelegateClosesItself) {
    // A plain controller does not implement the mail-compose delegate, so nobody but the
    // composer's own side can close it.
    auto plain = std::make_shared<UIViewController>();
    navigation->pushViewController(plain, false);
    ui.settle();
    MailHelper::sendEmailToWithAttachment("a@example.com", "Grid", "a,b", plain);
    ASSERT_TRUE(composer());
    ASSERT_TRUE(ui.tap("Send"));
    EXPECT_FALSE(navigation->presentedViewController());
    // The mailing screen lies under the plain one in the same stack and could take a result, yet
    // it gets none: the result is not passed to another screen.
    EXPECT_TRUE(screen->results.empty());
}

// The debug log mailed just after Debug was switched on, or again after it was sent: there is
// no file until the next launch sends the error stream to it. The person is told so in words;
// the debug log keeps the whole error (its domain, code and path).
TEST_F(MailHelperTest, ADebugLogThatIsNotThereYetSaysWhenItStarts) {
    Preferences().setDebug(true);
    const std::string missing = home() + "/Documents/debug.log";
    const std::string captured = home() + "/stderr.txt";
    // Text still buffered goes to the real error stream here and stays out of the captured file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real error stream, since freopen closes the one that
    // stderr uses.
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_NE(std::freopen(captured.c_str(), "w", stderr), nullptr);
    MailHelper::sendEmailToWithFile("support@example.com", "Debug Info", missing, screen, "text/plain");
    // What was logged must reach the captured file before the descriptor is switched back;
    // otherwise it would come out on the real error stream and the search below would miss it.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    ASSERT_EQ(alerts().size(), 1u);
    // A log that does not exist yet is told as information, not as an error.
    EXPECT_FALSE(alerts()[0].isError);
    EXPECT_EQ(alerts()[0].title, "Information");
    EXPECT_EQ(alerts()[0].message, "There is no debug log to send: a new log starts at the next launch of Stelvane with Debug on.");
    const std::string log = contents(captured);
    for (const std::string& part : {std::string("Crash: Error Domain=NSCocoaErrorDomain Code=260"), missing})
        EXPECT_NE(log.find(part), std::string::npos) << part << " not in: " << log;
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    EXPECT_FALSE(composer());

    // A log that is there and cannot be read is an error, told by its reason.
    MessageHelper::recorder().clear();
    // A directory at the log's path makes something that exists but cannot be read as a file,
    // which leads to the other message.
    std::filesystem::create_directories(missing);
    MailHelper::sendEmailToWithFile("support@example.com", "Debug Info", missing, screen, "text/plain");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(alerts()[0].message, "The file “debug.log” couldn’t be opened.");
    EXPECT_FALSE(composer());
}

}  // namespace
