#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "tests/support/ui/UIDriver.h"

namespace {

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
    driver.pressAlertButton(std::int64_t(1));
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(recorder->calls.back(), "didDismiss Second 1");
}

TEST_F(AlertTest, TheDelegateIsNotKeptAlive) {
    auto alert = UIAlertView::initWithTitle("Info", "", recorder, "OK");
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
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->addButtonWithTitle("Mail"), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    sheet->showInView(phone.window().rootViewController()->view());
    phone.window().layoutIfNeeded();
    phone.tap("Open");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked http://example.org 2", "didDismiss http://example.org 2"}));
    sheet->showInView(phone.window().rootViewController()->view());
    phone.window().layoutIfNeeded();
    phone.tapAt(100, 100);  // outside the list: cancel
    EXPECT_EQ(recorder->calls.back(), "didDismiss http://example.org 4");
}

}  // namespace
