/*
 * Checks how view controllers load, appear, stack up, present one another and follow a turn of the
 * device, with navigation controllers in a simulated window. A screen class writes its lifecycle
 * calls to one shared journal, so the order across several screens can be compared as a single
 * list. The fixture empties the journal and then shows a navigation controller with the screen
 * "Bridges", so a test starts with that appearance recorded and clears the journal to see only its
 * own steps. Results of steps without animation are read right after the call, while a turn of the
 * device is settled first.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Shared by all screens, so their entries interleave in the order they really happen. It outlives
// a test and has to be emptied before the next one.
std::vector<std::string> journal;

class Screen : public UIViewController {
public:
    // The title is set from the member because the parameter has already been moved from.
    explicit Screen(std::string name) : name_(std::move(name)) { setTitle(name_); }
    // The base class makes the view. The entry is written before that, so it stands ahead of
    // anything that making the view sets off.
    void loadView() override {
        journal.push_back(name_ + " loadView");
        UIViewController::loadView();
    }
    void viewDidLoad() override { journal.push_back(name_ + " viewDidLoad"); }
    void viewWillAppear(bool) override { journal.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { journal.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { journal.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { journal.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before setRoot(), which loads and shows the first screen; the first test
        // expects exactly those four entries.
        journal.clear();
        first = std::make_shared<Screen>("Bridges");
        nav = std::make_shared<UINavigationController>(first);
        driver.setRoot(nav);
    }
    UIDriver driver;
    std::shared_ptr<Screen> first;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(NavigationTest, TheViewLoadsLazilyAndAppearsInThePlatformsOrder) {
    EXPECT_EQ(journal, (std::vector<std::string>{"Bridges loadView", "Bridges viewDidLoad", "Bridges willAppear",
                                                 "Bridges didAppear"}));
    journal.clear();
    // Creating the screen loads nothing: its loadView entry comes only with the push.
    auto second = std::make_shared<Screen>("Servers");
    nav->pushViewController(second, false);
    // The new view is loaded before the old screen hears that it will go. Both "will" calls come
    // before either "did" call.
    EXPECT_EQ(journal, (std::vector<std::string>{"Servers loadView", "Servers viewDidLoad", "Bridges willDisappear",
                                                 "Servers willAppear", "Bridges didDisappear", "Servers didAppear"}));
    journal.clear();
    nav->popViewControllerAnimated(false);
    // No load entries this time: the screen below kept its view while it was covered.
    EXPECT_EQ(journal, (std::vector<std::string>{"Servers willDisappear", "Bridges willAppear", "Servers didDisappear",
                                                 "Bridges didAppear"}));
}

TEST_F(NavigationTest, PushPopAndPopToKeepTheStackAndTheBars) {
    auto a = std::make_shared<Screen>("A"), b = std::make_shared<Screen>("B"), c = std::make_shared<Screen>("C");
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    EXPECT_EQ(driver.navigationStack().size(), 4u);
    EXPECT_EQ(nav->navigationBar()->topItem()->title(), "C");
    EXPECT_TRUE(driver.viewWithText("C"));
    // Everything above the target is removed and returned from the bottom up. From root, A, B, C
    // back to A, that is B and then C.
    auto popped = nav->popToViewController(a.get(), false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(nav->visibleViewController(), a);
    // The test still holds B, so this shows that popping cuts its tie to the parent and takes its
    // view out, not merely that B was destroyed.
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_FALSE(b->view()->superview());
    nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
    EXPECT_EQ(first->navigationController(), nav.get());
}

TEST_F(NavigationTest, PushingAControllerTwiceIsRefused) {
    auto a = std::make_shared<Screen>("A");
    nav->pushViewController(a, false);
    // Caught by hand, not with EXPECT_THROW, so that the exception's name can be checked too.
    try {
        nav->pushViewController(a, false);
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
    }
    // The root counts as already pushed as well. The next two calls try a null controller and a
    // pop to one that is not in the stack.
    EXPECT_THROW(nav->pushViewController(first, false), NSException);
    EXPECT_THROW(nav->pushViewController(nullptr, false), NSException);
    EXPECT_THROW(nav->popToViewController(std::make_shared<Screen>("X").get(), false), NSException);
    // Root and A only: none of the refused calls changed the stack.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(NavigationTest, TheBackButtonPopsOrRunsTheInjectedBackStep) {
    nav->pushViewController(std::make_shared<Screen>("Servers"), false);
    driver.window().layoutIfNeeded();
    EXPECT_TRUE(driver.viewWithText("Back"));  // the back button, titled "Bridges"
    EXPECT_TRUE(driver.back());
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    nav->pushViewController(std::make_shared<Screen>("Servers"), false);
    int steps = 0;
    // An injected step replaces the pop entirely. This one only counts, so the stack still has two
    // screens after the tap.
    nav->setBackStep([&](UINavigationController&) { ++steps; });
    driver.back();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(NavigationTest, BackTapsTheBarThatShowsABackButtonAfterThePushHasSettled) {
    // Two stacks side by side: the pushed one on the left, a one-screen stack in front of it.
    auto container = std::make_shared<UIViewController>();
    auto pushed = std::make_shared<UINavigationController>(std::make_shared<Screen>("Servers"));
    auto single = std::make_shared<UINavigationController>(std::make_shared<Screen>("Help"));
    // Each stack gets half of the 1024-point width. The one-screen stack is added last and so lies
    // in front, where a search that took the first bar it met could pick the wrong one.
    for (const auto& [stack, x] : {std::pair{pushed, 0.0}, std::pair{single, 512.0}}) {
        container->addChildViewController(stack);
        stack->view()->setFrame(CGRectMake(x, 0, 512, 768));
        container->view()->addSubview(stack->viewPtr());
    }
    driver.setRoot(container);
    driver.settle();
    // Animated and deliberately not settled here, so back() has to cope with a push still under
    // way.
    pushed->pushViewController(std::make_shared<Screen>("Tables"), true);
    EXPECT_TRUE(driver.back());
    EXPECT_EQ(pushed->viewControllers().size(), 1u);
    EXPECT_EQ(single->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, BarItemsAndToolbarItemsAreTappableAndLaidOut) {
    std::vector<std::int64_t> tapped;
    // One action serves all three items; the tag tells which of them was tapped.
    auto act = [&](UIBarButtonItem& item) { tapped.push_back(item.tag()); };
    auto add = UIBarButtonItem::initWithTitle("Add", UIBarButtonItemStyle::Plain, act);
    add->setTag(1);
    auto edit = UIBarButtonItem::initWithTitle("Edit", UIBarButtonItemStyle::Plain, act);
    edit->setTag(2);
    auto refresh = UIBarButtonItem::initWithTitle("Refresh", UIBarButtonItemStyle::Plain, act);
    refresh->setTag(3);
    first->navigationItem()->setRightBarButtonItem(add);
    first->setToolbarItems({edit, UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {}), refresh});
    nav->setToolbarHidden(false);
    // Lays out both bars, so the items are in place before they are tapped.
    driver.window().layoutIfNeeded();
    driver.tap("Add");
    driver.tap("Edit");
    driver.tap("Refresh");
    EXPECT_EQ(tapped, (std::vector<std::int64_t>{1, 2, 3}));
    // The flexible space pushes Refresh to the right end; Edit stays at the left.
    CGRect editFrame = edit->view()->convertRectToView(edit->view()->bounds(), nullptr);
    // Converting to a null view gives window coordinates, which makes frames from different bar
    // items comparable.
    CGRect refreshFrame = refresh->view()->convertRectToView(refresh->view()->bounds(), nullptr);
    EXPECT_LT(editFrame.origin.x, 40);
    EXPECT_GT(CGRectGetMaxX(refreshFrame), 1024 - 40);
    // The toolbar is 44 points high and sits at the bottom of the 768-point window.
    EXPECT_EQ(editFrame.origin.y, 768 - 44);
    // A disabled item's action does not run.
    refresh->setEnabled(false);
    // The tap is aimed at the item's view, so it lands there whether or not the item is enabled;
    // the list must stay at three entries.
    driver.tapView(refresh->view());
    EXPECT_EQ(tapped.size(), 3u);
    // The content lies between the bars.
    EXPECT_EQ(first->view()->frame(), CGRectMake(0, 64, 1024, 768 - 64 - 44));
    // Without the bar the content starts at the top edge instead of at 64.
    nav->setNavigationBarHidden(true);
    driver.window().layoutIfNeeded();
    EXPECT_EQ(first->view()->frame().origin.y, 0);
}

TEST_F(NavigationTest, APresentedControllerCoversTheScreenUntilDismissed) {
    journal.clear();
    auto modal = std::make_shared<Screen>("Settings");
    int presented = 0, dismissed = 0;
    first->presentViewController(modal, false, [&] { ++presented; });
    // Without animation the completion has already run when the call returns.
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(driver.viewWithText("Settings") == nullptr);  // a plain controller shows no title
    EXPECT_EQ(first->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), first.get());
    // The presented view goes straight into the window, not into the view of the screen that
    // presents it.
    EXPECT_EQ(modal->view()->superview(), &driver.window());
    EXPECT_EQ(modal->view()->frame(), CGRectMake(0, 0, 1024, 768));
    EXPECT_EQ(driver.viewWithText("Bridges"), nullptr);  // the screen below left the window
    // Unlike a second push, this raises nothing: the call is ignored and the first presentation
    // stays.
    first->presentViewController(std::make_shared<Screen>("Twice"), false);  // refused while presenting
    EXPECT_EQ(first->presentedViewController(), modal);
    modal->dismissViewControllerAnimated(false, [&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(journal.front(), "Settings loadView");
    // The journal was cleared after the first appearance, so this entry can only come from the
    // dismissal.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Bridges didAppear"), journal.end());
}

// Off the window while the device turns (pushed over, or under a full-screen controller), a
// screen has the turned screen's size by the time it hears it will appear again, so that it
// lays itself out for it before it shows.
TEST_F(NavigationTest, AScreenCoveredDuringATurnHasTheTurnedSizeWhenItHearsItWillAppear) {
    class Measuring : public UIViewController {
    public:
        // Records the size at the moment of the call, because reading it later would also accept a
        // view that was resized too late.
        void viewWillAppear(bool) override { sizes.push_back(view()->bounds().size); }
        std::vector<CGSize> sizes;
    };
    for (bool pushedOver : {true, false}) {
        SCOPED_TRACE(pushedOver ? "pushed over" : "presented over");
        UIDriver turning;
        auto screen = std::make_shared<Measuring>();
        auto navigation = std::make_shared<UINavigationController>(screen);
        turning.setRoot(navigation);
        turning.settle();
        auto cover = std::make_shared<Screen>("Cover");
        if (pushedOver) navigation->pushViewController(cover, false);
        else navigation->presentViewController(cover, false);
        turning.settle();
        // Stops here if the screen is still in the window, since it would then be resized with the
        // window and the case would prove nothing.
        ASSERT_EQ(screen->view()->window(), nullptr) << "off the window while covered";
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        turning.settle();
        if (pushedOver) navigation->popViewControllerAnimated(false);
        else cover->dismissViewControllerAnimated(false);
        // One entry from the first showing and one from the return, so nothing told it to appear
        // while it was covered.
        ASSERT_EQ(screen->sizes.size(), 2u);
        EXPECT_EQ(screen->sizes.back(), navigation->contentFrame().size);
        // The width of the upright window, where it was 1024 before the turn.
        EXPECT_EQ(screen->sizes.back().width, 768);
        turning.settle();
        // Checked again after settling, so that the right size is also the one that remains.
        EXPECT_EQ(navigation->view()->frame(), turning.window().bounds());
        EXPECT_EQ(screen->view()->frame(), navigation->contentFrame());
    }
}

}  // namespace
