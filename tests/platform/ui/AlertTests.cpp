/*
 * Checks alerts and action sheets from the outside: a test creates one, shows it on the driver's
 * simulated screen and presses its buttons there. A Recorder passed as delegate turns the calls it
 * receives into strings, which the test compares with an expected sequence or with the last entry.
 * The fixture gives each of its tests a driver with an empty root screen and a Recorder of its
 * own. The long-message tests make their own driver for a device and, once the layout has settled,
 * measure frames and scrolling.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFinder.h"
#include "platform/ui/UIScrollView.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Each callback appends one line, so order, title and button index are checked in one comparison.
// Only the overridden callbacks leave a line: for an action sheet these are the click and the end
// of the dismissal.
class Recorder : public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(UIAlertView& a, std::int64_t i) override { add("clicked", a.title(), i); }
    void willPresentAlertView(UIAlertView& a) override { add("willPresent", a.title(), -1); }
    void didPresentAlertView(UIAlertView& a) override { add("didPresent", a.title(), -1); }
    void alertViewWillDismissWithButtonIndex(UIAlertView& a, std::int64_t i) override { add("willDismiss", a.title(), i); }
    void alertViewDidDismissWithButtonIndex(UIAlertView& a, std::int64_t i) override { add("didDismiss", a.title(), i); }
    void actionSheetClickedButtonAtIndex(UIActionSheet& s, std::int64_t i) override { add("clicked", s.title(), i); }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet& s, std::int64_t i) override { add("didDismiss", s.title(), i); }

private:
    // A negative index means the callback has none, and it is left out: ("clicked", "Error", 1)
    // gives "clicked Error 1", while ("willPresent", "Error", -1) gives "willPresent Error".
    void add(const char* what, const std::string& title, std::int64_t i) {
        calls.push_back(std::string(what) + " " + title + (i >= 0 ? " " + std::to_string(i) : ""));
    }
};

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { driver.setRoot(std::make_shared<UIViewController>()); }
    UIDriver driver;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AlertTest, PressingAButtonTellsTheDelegateInOrder) {
    auto alert = UIAlertView::initWithTitle("Error", "Host not found", recorder, "Cancel", {"Retry", "Details"});
    alert->setTag(42);
    // The cancel button takes index 0 and the others follow, so Retry is 1 and Details is 2; the
    // callbacks below report Retry as 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->numberOfButtons(), 3);
    alert->show();
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->tag(), 42);
    EXPECT_TRUE(driver.viewWithText("Host not found"));
    driver.pressAlertButton("Retry");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willPresent Error", "didPresent Error", "clicked Error 1",
                                                         "willDismiss Error 1", "didDismiss Error 1"}));
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_FALSE(driver.viewWithText("Host not found"));
}

TEST_F(AlertTest, AlertsShownTogetherComeUpOneAfterAnother) {
    auto first = UIAlertView::initWithTitle("First", "", recorder, "OK");
    // Without a cancel button the others start at 0, so Yes is 0 and No is 1, and the cancel index
    // is -1.
    auto second = UIAlertView::initWithTitle("Second", "", recorder, std::nullopt, {"Yes", "No"});
    first->show();
    second->show();
    ASSERT_EQ(driver.alerts().size(), 2u);
    EXPECT_EQ(driver.alert()->title(), "First");
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->cancelButtonIndex(), -1);
    driver.pressAlertButton("OK");
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "Second");
    // The std::int64_t argument presses by index instead of by title; 1 is No.
    driver.pressAlertButton(std::int64_t(1));
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(recorder->calls.back(), "didDismiss Second 1");
}

TEST_F(AlertTest, TheDelegateIsNotKeptAlive) {
    auto alert = UIAlertView::initWithTitle("Info", "", recorder, "OK");
    // Lets go of the fixture's own reference before the alert has called anyone. Whoever shows an
    // alert must keep the delegate alive for as long as its calls are wanted.
    recorder.reset();
    alert->show();
    driver.pressAlertButton("OK");  // no delegate left: nothing to call, nothing breaks
    EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(AlertTest, SecureInputTakesTypedTextBehindBullets) {
    auto alert = UIAlertView::initWithTitle("Password", "", recorder, "Cancel", {"OK"});
    alert->setAlertViewStyle(UIAlertViewStyle::SecureTextInput);
    EXPECT_THROW(alert->textFieldAtIndex(1), NSException);
    alert->show();
    // The text arrives in the field without a tap on it first. It can be read back from the field,
    // while no view on screen is found carrying it in the clear.
    driver.type("s3cret");
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "s3cret");
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_FALSE(driver.viewWithText("s3cret"));
    driver.pressAlertButton("OK");
    EXPECT_EQ(recorder->calls.back(), "didDismiss Password 1");
}

TEST_F(AlertTest, AnActionSheetListsItsButtonsWithCancelLast) {
    UIDriver phone("iphone");
    phone.setRoot(std::make_shared<UIViewController>());
    auto sheet = UIActionSheet::initWithTitle("http://example.org", recorder, "Cancel", "Delete", {"Copy", "Open"});
    // Indexes run destructive, others, cancel: Delete 0, Copy 1, Open 2, Cancel 3.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    // A button added later goes in before cancel: Mail takes 3 and cancel moves to 4. A cancel
    // index read before the addition is out of date after it.
    EXPECT_EQ(sheet->addButtonWithTitle("Mail"), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    sheet->showInView(phone.window().rootViewController()->view());
    phone.window().layoutIfNeeded();
    phone.tap("Open");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked http://example.org 2", "didDismiss http://example.org 2"}));
    sheet->showInView(phone.window().rootViewController()->view());
    phone.window().layoutIfNeeded();
    // The sheet can be shown again after its dismissal, and a tap outside reports the cancel index
    // as it is now, 4.
    phone.tapAt(100, 100);  // outside the list: cancel
    EXPECT_EQ(recorder->calls.back(), "didDismiss http://example.org 4");
}

// A message of one word of `count` wide letters, as a bridge's refusal may carry.
std::string wideWord(std::size_t count) { return std::string(count, 'M'); }

TEST(AlertLongMessage, ButtonsStayOnScreenAndTheMessageScrollsWholeInTheAlertsWidth) {
    struct Case {
        const char* device;
        bool landscape;
        std::size_t letters;
        std::vector<std::string> others;
        UIAlertViewStyle style;
    };
    const std::vector<Case> cases{
        {"ipad", false, 1000, {}, UIAlertViewStyle::Default},
        {"ipad", false, 5000, {"Retry"}, UIAlertViewStyle::Default},
        {"iphone", false, 1000, {}, UIAlertViewStyle::Default},
        {"iphone", false, 1000, {"Retry", "Details"}, UIAlertViewStyle::LoginAndPasswordInput},
        {"iphone-notch", true, 1000, {"Retry"}, UIAlertViewStyle::Default},
        {"iphone", false, 700, {}, UIAlertViewStyle::Default},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages, for example "iphone-notch landscape 1000 letters, 2
        // buttons"; the added 1 counts the OK button.
        const std::string name = std::string(c.device) + (c.landscape ? " landscape " : " ") + std::to_string(c.letters) + " letters, " +
                                 std::to_string(c.others.size() + 1) + " buttons";
        UIDriver driver(c.device);
        driver.setRoot(std::make_shared<UIViewController>());
        if (c.landscape) UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
        auto recorder = std::make_shared<Recorder>();
        auto alert = UIAlertView::initWithTitle("Error", wideWord(c.letters), recorder, "OK", c.others);
        alert->setAlertViewStyle(c.style);
        alert->show();
        driver.settle();
        const CGRect screen = driver.window().bounds();
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i) {
            UIButton* button = alert->buttonAtIndex(i);
            ASSERT_TRUE(button) << name;
            // With no target view the rectangle comes in window coordinates, so it can be compared
            // with screen.
            const CGRect frame = button->convertRectToView(button->bounds(), nullptr);
            EXPECT_TRUE(CGRectGetMinX(frame) >= 0 && CGRectGetMinY(frame) >= 0 && CGRectGetMaxX(frame) <= CGRectGetMaxX(screen) &&
                        CGRectGetMaxY(frame) <= CGRectGetMaxY(screen))
                << name << ": button " << i << " on screen";
            // Being on screen is not enough: the hit test at the middle has to return the button
            // itself, so nothing may lie over it.
            EXPECT_EQ(driver.window().hitTest(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)), nullptr), button)
                << name << ": button " << i << " takes a tap";
        }
        // The word breaks inside the alert; what the screen cannot hold scrolls.
        std::vector<UIScrollView*> scrolling = UIFinder(*alert).viewsOfClass<UIScrollView>();
        ASSERT_EQ(scrolling.size(), 1u) << name;
        UIScrollView* text = scrolling.front();
        UIView* message = driver.viewWithText(wideWord(c.letters));
        ASSERT_TRUE(message) << name;
        EXPECT_LE(CGRectGetMaxX(message->frame()), text->bounds().size.width) << name;
        EXPECT_GE(text->contentSize().height, CGRectGetMaxY(message->frame())) << name;
        // Scrolling is on exactly when the content is taller than its box. The case of 700 letters
        // may fall on either side; from 1000 letters on, the content has to overflow.
        EXPECT_EQ(text->isScrollEnabled(), text->contentSize().height > text->bounds().size.height) << name;
        if (c.letters >= 1000) {
            EXPECT_GT(text->contentSize().height, text->bounds().size.height) << name << ": the message scrolls";
            const CGRect shown = text->convertRectToView(text->bounds(), nullptr);
            // The finger goes up from 5 points above the lower edge to 5 below the upper one,
            // which moves the content up and makes the offset positive.
            ASSERT_TRUE(driver.drag({CGRectGetMidX(shown), CGRectGetMaxY(shown) - 5}, {CGRectGetMidX(shown), CGRectGetMinY(shown) + 5}))
                << name;
            driver.settle();
            EXPECT_GT(text->contentOffset().y, 0) << name << ": a drag brings the rest of the message";
        }
        if (c.letters == 1000 && !c.landscape) driver.snap(std::string("alert-long-word-") + c.device + ".png");
        ASSERT_TRUE(driver.pressAlertButton("OK")) << name;
        EXPECT_TRUE(driver.alerts().empty()) << name;
        EXPECT_EQ(recorder->calls.back(), "didDismiss Error 0") << name;
        // The orientation belongs to the one current device and outlives the driver of this case,
        // so it is put back before the next.
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    }
}

// An error carrying a token, a path and an address, each wider than the alert: they break
// anywhere, and the picture shows only their own characters, with no hyphen at the breaks.
TEST(AlertLongMessage, ATokenAPathAndAnAddressBreakWithNothingAdded) {
    const std::string message =
        "The bridge refused the session c2Vzc2lvbi10b2tlbjpkNDFkOGNkOThmMDBiMjA0ZTk4MDA5OThlY2Y4NDI3ZQ for "
        "/home/stelvane/Library/Private_Documents/Stelvane_sqlite_backup_20240925T080000Z at "
        "https://bridge.example.org:8443/api/v2/InvokeMethodWithAVeryLongName?session=3f6b2e1d8c474a90b1d57e2a9c0f4b68";
    UIDriver driver("iphone");
    driver.setRoot(std::make_shared<UIViewController>());
    auto recorder = std::make_shared<Recorder>();
    auto alert = UIAlertView::initWithTitle("Error", message, recorder, "OK", {});
    alert->show();
    driver.settle();
    // Found by the full text, so the breaks add no character to the text itself; how they look is
    // for the picture taken below.
    UIView* shown = driver.viewWithText(message);
    ASSERT_TRUE(shown);
    std::vector<UIScrollView*> scrolling = UIFinder(*alert).viewsOfClass<UIScrollView>();
    ASSERT_EQ(scrolling.size(), 1u);
    EXPECT_LE(CGRectGetMaxX(shown->frame()), scrolling.front()->bounds().size.width);
    driver.snap("alert-long-token-iphone.png");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
}

}  // namespace
