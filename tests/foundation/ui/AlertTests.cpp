// Messages, confirmations and block alerts as a person meets them: real alerts on the window,
// answered by pressing their buttons.

#include <thread>

#include "foundation/AlertViewHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/UIAlertView+Blocks.h"
#include "foundation/UIImageButton.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

class AlertTest : public ScreenHome {};

// Titles in index order, so a position in the result is the index that delegates and blocks
// receive.
std::vector<std::string> buttonsOf(const UIAlertView& alert) {
    std::vector<std::string> titles;
    for (std::int64_t i = 0; i < alert.numberOfButtons(); ++i) titles.push_back(alert.buttonTitleAtIndex(i));
    return titles;
}

// Records every delegate call it hears, in order.
class RecordingDelegate : public UIAlertViewDelegate {
public:
    // The tag is recorded with the index because it is what lets one delegate tell several alerts
    // apart.
    void alertViewClickedButtonAtIndex(UIAlertView& alert, std::int64_t index) override {
        calls.push_back("delegate clicked " + std::to_string(index) + " tag " + std::to_string(alert.tag()));
    }
    void alertViewWillDismissWithButtonIndex(UIAlertView&, std::int64_t index) override {
        calls.push_back("delegate will dismiss " + std::to_string(index));
    }
    // nullopt stands for a delegate that gives no answer, which is different from answering false.
    std::optional<bool> alertViewShouldEnableFirstOtherButton(UIAlertView&) override { return enableFirstOther; }
    // Public, so that a test can let its blocks write into the same list and compare the order of
    // blocks and delegate calls.
    std::vector<std::string> calls;
    std::optional<bool> enableFirstOther;
};

TEST_F(AlertTest, AMessageFromAnotherThreadGoesUpOnTheMainQueue) {
    UIDriver driver;
    // The thread ends while the main loop stands: it did not wait for the alert.
    std::thread([] { MessageHelper::ShowMessage("The bridge did not answer.", true); }).join();
    // The main queue has not run since the message was sent, so an alert here would have been put
    // up from the other thread.
    EXPECT_TRUE(UIAlertView::pendingAlerts().empty()) << "not before the main queue runs";

    // runUntil lets the main queue work until the condition holds; without it the alert would not
    // appear.
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    const auto alerts = driver.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Error");
    EXPECT_EQ(alerts[0]->message(), "The bridge did not answer.");
    EXPECT_EQ(buttonsOf(*alerts[0]), std::vector<std::string>{"OK"});
    EXPECT_TRUE(driver.tap("OK"));
    EXPECT_TRUE(driver.alerts().empty());

    // The texts are joined by "\r\n" into one alert instead of one alert each. The flag picks the
    // title: true gave "Error" above, false gives "Information".
    MessageHelper::ShowMultipleMessage({"Name is missing.", "Port is not a number."}, false);
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alert()->title(), "Information");
    EXPECT_EQ(driver.alert()->message(), "Name is missing.\r\nPort is not a number.");
}

TEST_F(AlertTest, AMessageLetsTheUserCloseItWhileARequestIgnoresTouches) {
    UIDriver driver;
    UIApplication& application = UIApplication::sharedApplication();
    application.beginIgnoringInteractionEvents();  // a request is running
    MessageHelper::ShowMessage("Login failed.", true);
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    ASSERT_EQ(driver.alerts().size(), 1u);
    // Showing the message ended the ignoring; otherwise the tap on "OK" would be swallowed and the
    // alert could not be closed.
    EXPECT_FALSE(application.isIgnoringInteractionEvents());
    EXPECT_TRUE(driver.tap("OK"));

    // With nothing ignored, a message must not leave the counter below zero: the next busy
    // state still blocks touches.
    MessageHelper::ShowMessage("Saved.", false);
    MessageHelper::ShowMessage("Saved again.", false);
    // Both messages wait at the same time, hence the two presses of "OK" below.
    ASSERT_TRUE(runUntil([] { return UIAlertView::pendingAlerts().size() == 2; }));
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    application.beginIgnoringInteractionEvents();
    // Had the two messages each taken one off a counter at 0, it would stand at -2, and this
    // single begin would bring it to -1 and block nothing.
    EXPECT_TRUE(application.isIgnoringInteractionEvents());
    // The shared application outlives the test, so the begin above is balanced here.
    application.endIgnoringInteractionEvents();
}

TEST_F(AlertTest, TextFieldCheckShowsOneMessageForAllEmptyFields) {
    UIDriver driver;
    // These own the fields; the check is handed raw pointers, so they must stay alive during the
    // calls.
    auto name = std::make_shared<UITextField>(), host = std::make_shared<UITextField>(), port = std::make_shared<UITextField>();
    host->setText("localhost");
    // Two of the three fields are empty, yet one alert is expected, not one per field.
    EXPECT_FALSE(MessageHelper::ValidateTextFields({name.get(), host.get(), port.get()}));
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    const auto alerts = driver.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "Please enter valid data.");
    EXPECT_TRUE(driver.pressAlertButton("OK"));

    // name is still empty here, but it stands after the nullptr and is not looked at, so a null
    // field in the middle hides the rest of the list.
    EXPECT_TRUE(MessageHelper::ValidateTextFields({nullptr, name.get()})) << "the list ends at the first nullptr";
    EXPECT_TRUE(MessageHelper::ValidateTextFields({host.get(), nullptr, name.get()}));
    name->setText("Office");
    port->setText("8080");
    EXPECT_TRUE(MessageHelper::ValidateTextFields({name.get(), host.get(), port.get()}));
    // The recorder counts messages over the whole test, so a message from one of the passing
    // checks would show up here.
    EXPECT_EQ(MessageHelper::recorder().messages().size(), 1u) << "only the first check failed";
}

TEST_F(AlertTest, AConfirmationTellsItsDelegateTheChosenButtonAndTag) {
    UIDriver driver;
    auto delegate = std::make_shared<RecordingDelegate>();
    // The helper shows the alert itself, so there is no show() call. The tag 7 comes back in the
    // delegate's record.
    auto alert = AlertViewHelper::showAlertWithTitle("Stop service", "Stop \"W3SVC\"?", delegate, 7);
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(buttonsOf(*alert), (std::vector<std::string>{"Cancel", "Ok"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_TRUE(driver.tap("Ok"));
    // "Cancel" has index 0, so "Ok" reports 1, and the click is told before the dismissal.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"delegate clicked 1 tag 7", "delegate will dismiss 1"}));
}

TEST_F(AlertTest, BlocksRunBeforeThePreviousDelegateWhichKeepsBeingCalled) {
    UIDriver driver;
    auto delegate = std::make_shared<RecordingDelegate>();
    // The delegate is given at creation and the blocks are added before show(), so the alert
    // already has a delegate when the first block is set.
    auto alert = UIAlertView::initWithTitle("Delete", "Delete 3 rows?", delegate, "Cancel", {"Delete"});
    // Blocks and delegate write into one list, which makes their order relative to each other
    // visible.
    std::vector<std::string>& calls = delegate->calls;
    setTapBlock(*alert, [&calls](UIAlertView&, std::int64_t index) { calls.push_back("block clicked " + std::to_string(index)); });
    setWillDismissBlock(*alert, [&calls](UIAlertView&, std::int64_t index) { calls.push_back("block will dismiss " + std::to_string(index)); });
    EXPECT_TRUE(tapBlock(*alert));
    EXPECT_FALSE(didPresentBlock(*alert));
    alert->show();
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_TRUE(driver.tap("Delete"));
    // The pairing holds for each event: the block and then the delegate for the click, after that
    // the same for the dismissal. The tag is 0 as none was set.
    EXPECT_EQ(calls, (std::vector<std::string>{"block clicked 1", "delegate clicked 1 tag 0", "block will dismiss 1",
                                               "delegate will dismiss 1"}));
}

// The block's answer wins, then the delegate's, and without either the button is enabled. In the
// first case the delegate would say yes, so a disabled button proves that the block came first.
TEST_F(AlertTest, TheFirstOtherButtonAsksTheBlockThenThePreviousDelegate) {
    struct Case {
        const char* name;
        std::optional<bool> blockAnswer;
        std::optional<bool> delegateAnswer;
        bool enabled;
    };
    const Case cases[] = {
        {"block says no, delegate yes", false, true, false},
        {"no block, delegate says no", std::nullopt, false, false},
        {"neither answers", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        UIDriver driver;
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->enableFirstOther = c.delegateAnswer;
        auto alert = UIAlertView::initWithTitle("Log on", "", delegate, "Cancel", {"Log on"});
        // The answer is copied into the block. Without an answer a different block is set instead,
        // so that the question still has to pass through the blocks to reach the delegate.
        if (c.blockAnswer) setShouldEnableFirstOtherButtonBlock(*alert, [answer = *c.blockAnswer](UIAlertView&) { return answer; });
        else setDidPresentBlock(*alert, [](UIAlertView&) {});  // blocks in place, none for the question
        alert->show();
        // Lets the alert come up before its button is looked at.
        driver.settle();
        ASSERT_NE(alert->buttonAtIndex(1), nullptr) << c.name;
        EXPECT_EQ(alert->buttonAtIndex(1)->isEnabled(), c.enabled) << c.name;
    }
}

TEST_F(AlertTest, ShowingWithBlocksOrdersTheButtonsAndSetsTheStyle) {
    UIDriver driver;
    std::vector<std::int64_t> tapped;
    auto alert = showWithTitle("Connect", "Password for sa", UIAlertViewStyle::SecureTextInput, "Cancel",
                               {"Connect", "Connect once", "Forget"},
                               [&tapped](UIAlertView&, std::int64_t index) { tapped.push_back(index); });
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(buttonsOf(*alert), (std::vector<std::string>{"Cancel", "Connect", "Connect once", "Forget"}));
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_TRUE(driver.tap("Connect once"));
    // The cancel button takes index 0 and the others follow in the order given, so "Connect once"
    // is 2 and not 1.
    EXPECT_EQ(tapped, std::vector<std::int64_t>{2});

    showWithTitle("Saved", "", "OK", {}, nullptr);
    ASSERT_EQ(driver.alerts().size(), 1u);
    // delegate() is a weak pointer, so lock() gives nullptr when there is none.
    EXPECT_EQ(driver.alert()->delegate().lock(), nullptr) << "no block, no delegate";
}

TEST_F(AlertTest, AnImageButtonSendsItsActionOncePerTapWithItself) {
    UIDriver driver;
    // The theme has to be in place before the button is made, because the button builds its icon
    // from the theme's picture and colours at creation.
    installTheme();
    std::vector<UIImageButton*> senders;
    auto button = UIImageButton::initWithColorImage(
        "unknownBlack", [&senders](UIControl& sender) { senders.push_back(dynamic_cast<UIImageButton*>(&sender)); }, 12,
        CGRectMake(100, 100, 44, 44));
    // The action receives the button itself, so data attached here can be read back from the
    // sender, as the last check does.
    button->setExtraData(Value("tab 3"));
    driver.window().addSubview(button);
    EXPECT_EQ(button->tag(), 12);
    ASSERT_TRUE(button->imageForState(UIControlStateNormal));
    // The icon is a silhouette in the button colour (white over the default blue bars).
    const Bitmap& icon = button->imageForState(UIControlStateNormal)->bitmap();
    EXPECT_EQ(icon.pixel(15, 1), (RGBA8{255, 255, 255, 255}));
    EXPECT_TRUE(driver.tapView(button.get()));
    EXPECT_TRUE(driver.tapView(button.get()));
    // Stops the test before the indexing below if a tap was lost. A sender of another class would
    // have been stored as nullptr by the dynamic_cast and fail the comparison.
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], button.get());
    EXPECT_EQ(senders[1]->extraData().stringValue(), "tab 3");
}

}  // namespace
