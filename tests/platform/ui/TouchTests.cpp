#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UITextField.h"
#include "tests/support/ui/UIDriver.h"

namespace {

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
    }
    UIDriver driver;
    UIViewControllerPtr root;
};

std::shared_ptr<UIButton> button(const std::string& title, CGRect frame, int* taps) {
    auto b = UIButton::buttonWithType(UIButtonType::System);
    b->setTitle(title, UIControlStateNormal);
    b->setFrame(frame);
    b->addTarget([taps](UIControl&) { ++*taps; }, UIControlEventTouchUpInside);
    return b;
}

TEST_F(TouchTest, ATapOnAButtonRunsItsActionThroughHitTesting) {
    int taps = 0;
    root->view()->addSubview(button("Connect", CGRectMake(100, 100, 120, 44), &taps));
    EXPECT_TRUE(driver.tap("Connect"));
    EXPECT_EQ(taps, 1);
    // A drag that ends far away is no tap; one that stays close is.
    TouchInjector touch(driver.window());
    touch.drag({160, 122}, {600, 600});
    EXPECT_EQ(taps, 1);
    touch.drag({160, 122}, {200, 140});
    EXPECT_EQ(taps, 2);
}

TEST_F(TouchTest, DisabledCoveredOrIgnoredButtonsDoNotFire) {
    int taps = 0;
    auto b = button("Save", CGRectMake(100, 100, 120, 44), &taps);
    root->view()->addSubview(b);

    b->setEnabled(false);
    driver.tapAt(160, 122);
    b->setEnabled(true);

    auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 400, 400));
    root->view()->addSubview(cover);
    std::string why;
    EXPECT_FALSE(TouchInjector(driver.window()).tapView(b.get(), &why));
    EXPECT_NE(why.find("over"), std::string::npos);
    cover->removeFromSuperview();

    UIApplication& app = UIApplication::sharedApplication();
    app.beginIgnoringInteractionEvents();
    app.beginIgnoringInteractionEvents();
    app.endIgnoringInteractionEvents();
    EXPECT_FALSE(driver.tapAt(160, 122));
    app.endIgnoringInteractionEvents();
    app.endIgnoringInteractionEvents();  // one too many: the counter stays at zero
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
    EXPECT_EQ(taps, 0);
    app.beginIgnoringInteractionEvents();
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    app.endIgnoringInteractionEvents();
    EXPECT_TRUE(driver.tapAt(160, 122));
    EXPECT_EQ(taps, 1);
}

TEST_F(TouchTest, ATapReachesAViewOnlyWhereAPersonCouldTouchIt) {
    // A button below what its scroll view shows lies, in the window, where something else
    // is: the tap fails instead of landing there.
    int taps = 0;
    auto scroller = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 200));
    scroller->setContentSize({300, 600});
    auto save = button("Save", CGRectMake(20, 400, 120, 44), &taps);
    scroller->addSubview(save);
    root->view()->addSubview(scroller);
    TouchInjector touch(driver.window());
    std::string why;
    EXPECT_FALSE(touch.tapView(save.get(), &why));
    EXPECT_EQ(why, "scrolled out of sight");
    scroller->setContentOffset({0, 300});
    EXPECT_TRUE(touch.tapView(save.get(), &why)) << why;
    EXPECT_EQ(taps, 1);

    // A label reaches what holds it only when that holder is the nearest one taking touches:
    // one drawn outside its box (which takes touches) would be pressing the box's holder.
    auto holder = std::make_shared<UIView>(CGRectMake(0, 300, 400, 300));
    auto box = std::make_shared<UIView>(CGRectMake(0, 0, 100, 40));
    auto inside = std::make_shared<UILabel>(CGRectMake(0, 0, 80, 30));
    auto outside = std::make_shared<UILabel>(CGRectMake(150, 150, 80, 30));
    box->addSubview(inside);
    box->addSubview(outside);
    holder->addSubview(box);
    root->view()->addSubview(holder);
    EXPECT_TRUE(touch.tapView(inside.get(), &why)) << why;
    EXPECT_FALSE(touch.tapView(outside.get(), &why));
    EXPECT_NE(why.find("reaches its"), std::string::npos) << why;
    // A box that takes no touches hands them to the next holder out.
    box->setUserInteractionEnabled(false);
    EXPECT_TRUE(touch.tapView(outside.get(), &why)) << why;
}

TEST_F(TouchTest, ATapOnAPartlyCoveredViewLandsOnThePartStillShowing) {
    int taps = 0, barTaps = 0;
    auto save = button("Save", CGRectMake(100, 100, 120, 44), &taps);
    root->view()->addSubview(save);
    // A bar over the lower two thirds of the button: a person touches its top.
    root->view()->addSubview(button("Bar", CGRectMake(0, 115, 400, 100), &barTaps));
    TouchInjector touch(driver.window());
    std::string why;
    EXPECT_TRUE(touch.tapView(save.get(), &why)) << why;
    driver.settle();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(barTaps, 0);
    // Covered whole, it is not reached, and the reason names what lies over it.
    auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 400, 400));
    root->view()->addSubview(cover);
    EXPECT_FALSE(touch.tapView(save.get(), &why));
    EXPECT_NE(why.find("another view lies over it"), std::string::npos) << why;
    EXPECT_EQ(taps, 1);
}

class RecordingView : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string> calls;
    void touchesBegan(const std::set<UITouch*>&, UIEvent*) override { calls.push_back("began"); }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { calls.push_back("ended"); }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override { calls.push_back("cancelled"); }
};

TEST_F(TouchTest, ATapRecognizerFiresAndCancelsTheViewsTouch) {
    auto tile = std::make_shared<RecordingView>(CGRectMake(50, 50, 200, 200));
    int recognized = 0;
    tile->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer& r) {
        ++recognized;
        EXPECT_EQ(r.view(), tile.get());
        CGPoint p = r.locationInView(tile.get());
        EXPECT_NEAR(p.x, 100, 1e-9);
    }));
    root->view()->addSubview(tile);
    // A label inside the tile takes no touches: tapping it reaches the tile's recogniser.
    auto label = std::make_shared<UILabel>(CGRectMake(50, 50, 100, 100));
    label->setText("Products");
    tile->addSubview(label);
    EXPECT_TRUE(driver.tap("Products"));
    EXPECT_EQ(recognized, 1);
    EXPECT_EQ(tile->calls, (std::vector<std::string>{"began", "cancelled"}));

    tile->calls.clear();
    TouchInjector(driver.window()).drag({60, 60}, {200, 200});  // too far for a tap
    EXPECT_EQ(recognized, 1);
    EXPECT_EQ(tile->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(TouchTest, AButtonInsideARecognizersViewKeepsItsTap) {
    auto tile = std::make_shared<UIView>(CGRectMake(0, 0, 400, 400));
    int recognized = 0, taps = 0;
    tile->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { ++recognized; }));
    tile->addSubview(button("Delete", CGRectMake(10, 10, 100, 40), &taps));
    root->view()->addSubview(tile);
    driver.tap("Delete");
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(recognized, 0);
    driver.tapAt(300, 300);
    EXPECT_EQ(recognized, 1);
}

// A drag that starts on a field, a button or a switch in a scroll view scrolls the view, and the
// control does nothing; a slider keeps the drag for its thumb.
TEST_F(TouchTest, ADragStartingOnAControlScrollsTheViewItLiesInUnlessTheControlFollowsDrags) {
    struct Case {
        const char* what;
        std::function<UIControlPtr()> make;
        unsigned acting;  // what the control would send had it taken the touch
        bool scrolls;
    };
    const Case cases[] = {
        {"field", [] { return std::make_shared<UITextField>(); }, UIControlEventEditingDidBegin, true},
        {"button", [] { return UIButton::buttonWithType(UIButtonType::System); }, UIControlEventTouchUpInside, true},
        {"switch", [] { return std::make_shared<UISwitch>(); }, UIControlEventValueChanged, true},
        {"slider", [] { return std::make_shared<UISlider>(); }, UIControlEventTouchDown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 400, 400));
        scroll->setContentSize({400, 2000});
        root->view()->addSubview(scroll);
        UIControlPtr control = c.make();
        control->setFrame(CGRectMake(100, 200, 200, 40));
        int acted = 0;
        control->addTarget([&acted](UIControl&) { ++acted; }, c.acting);
        scroll->addSubview(control);
        driver.drag({200, 220}, {200, 120});
        EXPECT_EQ(scroll->contentOffset().y > 0, c.scrolls) << "offset " << scroll->contentOffset().y;
        EXPECT_EQ(acted > 0, !c.scrolls) << "the control took the touch";
        scroll->removeFromSuperview();
    }
}

TEST_F(TouchTest, APanReportsItsTranslation) {
    auto area = std::make_shared<UIView>(CGRectMake(0, 0, 500, 500));
    std::vector<UIGestureRecognizerState> states;
    CGPoint last;
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget([&](UIGestureRecognizer& r) {
        states.push_back(r.state());
        last = static_cast<UIPanGestureRecognizer&>(r).translationInView(area.get());
    });
    area->addGestureRecognizer(pan);
    root->view()->addSubview(area);
    TouchInjector(driver.window()).drag({100, 100}, {160, 140}, 4);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), UIGestureRecognizerState::Began);
    EXPECT_EQ(states.back(), UIGestureRecognizerState::Ended);
    EXPECT_EQ(last, (CGPoint{60, 40}));
}

TEST_F(TouchTest, ASwitchTogglesOnATapAndReportsTheChange) {
    auto s = std::make_shared<UISwitch>(CGRectMake(100, 100, 0, 0));
    int changes = 0;
    s->addTarget([&](UIControl& c) { changes += static_cast<UISwitch&>(c).isOn() ? 1 : 10; }, UIControlEventValueChanged);
    root->view()->addSubview(s);
    EXPECT_EQ(s->frame().size, (CGSize{51, 31}));
    driver.tapView(s.get());
    EXPECT_TRUE(s->isOn());
    driver.tapView(s.get());
    EXPECT_FALSE(s->isOn());
    s->setOn(true);  // no action from code
    EXPECT_EQ(changes, 11);
    RGBA8 track = driver.pixelAt(108, 115);  // the left of the track, uncovered when on
    EXPECT_GT(track.g, 180);
    EXPECT_LT(track.r, 120);
}

class ReturnWatcher : public UITextFieldDelegate {
public:
    int returns = 0;
    bool textFieldShouldReturn(UITextField&) override {
        ++returns;
        return true;
    }
    bool shouldChangeCharactersInRange(UITextField&, NSRange, const std::string& text) override { return text != "!"; }
};

TEST_F(TouchTest, TypedTextGoesToTheTappedFieldAndReturnAsksItsDelegate) {
    auto field = std::make_shared<UITextField>(CGRectMake(100, 100, 300, 30));
    field->setPlaceholder("Host");
    auto watcher = std::make_shared<ReturnWatcher>();
    field->setDelegate(watcher);
    root->view()->addSubview(field);
    EXPECT_FALSE(TouchInjector(driver.window()).typeText("lost"));  // nobody is first responder yet
    driver.tap("Host");
    EXPECT_TRUE(field->isFirstResponder());
    driver.type("local");
    driver.type("host!");  // every key asks the delegate: the "!" is refused
    driver.type("!");
    TouchInjector(driver.window()).backspace();
    driver.type("t\n");
    EXPECT_EQ(field->text(), "localhost");
    EXPECT_EQ(watcher->returns, 1);
    field->removeFromSuperview();  // leaving the window ends being first responder
    EXPECT_EQ(driver.window().firstResponder(), nullptr);
}

}  // namespace
