// The screen controller base: what it makes when its view loads, the node it hands a child,
// the busy indicator over a screen's bridge calls (and an unreachable bridge), popping back to
// a screen, opening forms and file dialogs, saving files and the toolbar after a preview.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "foundation/Theme.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ui/UIToolbar.h"
#include "screens/cloud/CloudDocumentSaving.h"
#include "screens/DetailForm.h"
#include "screens/FileBrowserDialog.h"
#include "toolkit/ImageButton.h"
#include "tests/screens/ScreenTesting.h"

namespace {

using Override = FakeBridge::Override;

// The file dialog scene; counts how many were made.
class RecordingBrowser : public BaseViewController, public FileBrowserDialog {
public:
    // Counting in the constructor lets the file dialog test tell a reused dialog from a new one: a
    // dialog shown again leaves the count as it was.
    RecordingBrowser() { ++made; }
    std::string className() const override { return "RecordingBrowser"; }
    // The file browsers' data controllers come with the dialog itself.
    void initProperties() override {}
    // Static, so it outlives each test; SetUp puts it back to 0, and the exact counts checked
    // below depend on that.
    static inline int made = 0;
};

// Adds nothing to the protocol. The tests compare which chooser a dialog holds as its delegate, so
// separate instances are enough.
class FileChooser : public FileBrowserProtocol {};

// The cloud documents container: keeps what it was asked to save.
class RecordingCloud : public Object, public CloudDocumentSaving {
public:
    // The save is recorded at once, but the completion runs later from the main queue, so the
    // caller has returned before it hears the outcome. The error is copied when the save is asked
    // for: changing `failure` afterwards does not alter a completion already queued.
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, Completion completion) override {
        saved.emplace_back(name, content);
        std::optional<NSError> error = failure;
        DispatchQueue::main()->async([completion, error] { completion(error); });
    }
    std::vector<std::pair<std::string, Bytes>> saved;
    // Empty means the save succeeds. It stays set until changed, so it applies to later saves too.
    std::optional<NSError> failure;
};

// Stands in for a screen that listens to its alerts. It keeps the alert's tag beside the button
// index, because one listener may serve several alerts and the index alone does not say which was
// answered.
class AlertListener : public UIAlertViewDelegate {
public:
    void alertViewDidDismissWithButtonIndex(UIAlertView& alert, std::int64_t index) override {
        dismissed.emplace_back(alert.tag(), index);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> dismissed;
};

class ScreenController : public BridgeScreenTest {
protected:
    // The base set-up comes first, and the form and browser are registered on top of it. Forms are
    // looked up by class name and the file browser by scene name, so both must be in place before
    // a test opens one.
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerClass(Class<Object>::of<RecordingForm>("RecordingForm"));
        UIStoryboard::mainStoryboard()->registerScene("FileBrowserViewController", [] { return std::make_shared<RecordingBrowser>(); });
        RecordingBrowser::made = 0;
    }

    // The toolbar button of that id on the grid's bottom toolbar.
    static UIView* toolbarButton(BaseViewController& screen, std::int64_t id) {
        // Items that are not image buttons are passed over. The result is null when no button has
        // the id, so callers that dereference it rely on the screen's description having that
        // button.
        for (const UIBarButtonItemPtr& item : screen.toolbarItems())
            if (auto button = std::dynamic_pointer_cast<ImageButton>(item); button && button->tag() == id) return item->view();
        return nullptr;
    }
    // A touch where the view is, whatever takes it.
    static void touch(UIDriver& driver, UIView* view) {
        // Converting to no view gives window coordinates, which the driver taps in. The tap lands
        // at the centre and goes through ordinary hit testing, so a disabled bar or something
        // lying over the button keeps the tap from it. Calling the button directly would miss
        // that.
        const CGRect frame = view->convertRectToView(view->bounds(), nullptr);
        driver.tapAt(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    }
    // Looks at direct subviews and skips an indicator that has finished, even if it is still
    // attached to the view.
    static std::size_t indicatorsOn(UIView* view) {
        std::size_t shown = 0;
        for (const UIViewPtr& subview : view->subviews())
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview); hud && !hud->hasFinished()) ++shown;
        return shown;
    }
};

TEST_F(ScreenController, LoadingTheViewMakesTheDataControllerAndToolbars) {
    UIDriver driver;
    auto screen = tablesScreen();
    auto grid = showGrid(driver, screen, databasesNode());
    ASSERT_TRUE(grid->data());
    EXPECT_EQ(grid->dataController()->viewController(), grid);
    EXPECT_EQ(grid->toolBar()->buttonBits(), screen->buttonBits);
    // Toolbar taps go to the data controller, not to the view controller; that is why later tests
    // read lastClickedButton from the data.
    EXPECT_EQ(grid->toolBar()->delegate(), grid->dataController());
    // This description sets no top buttons, so no second toolbar is made. The next part sets them
    // and gets one.
    EXPECT_FALSE(grid->toptoolBar());
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_TRUE(toolbarButton(*grid, 27));
    EXPECT_EQ(grid->view()->backgroundColor(), delegate()->currentStyle()->BackColor());

    // Top buttons get a toolbar of their own, in the navigation bar.
    auto topped = tablesScreen();
    topped->topButtonBits = BitManager::createButtonVector({7});
    auto withTop = showGrid(driver, topped, databasesNode());
    ASSERT_TRUE(withTop->toptoolBar());
    ASSERT_FALSE(withTop->navigationItem()->rightBarButtonItems().empty());
    driver.window().layoutIfNeeded();
    EXPECT_TRUE(withTop->isButtonInTopBar(*withTop->navigationItem()->rightBarButtonItems()[0]->view()));
    // Button 7 is on the bottom toolbar as well as the top one here, so the answer must come from
    // the view that is passed in and not from the button's id.
    EXPECT_FALSE(withTop->isButtonInTopBar(*toolbarButton(*withTop, 7)));

    // A screen without a toolbar (a form) hides the navigation toolbar.
    auto form = std::make_shared<RecordingForm>();
    // Pushed on the stack of the last grid shown, whose toolbar was visible, so the hidden state
    // checked next comes from the form's arrival.
    navigation->pushViewController(form, false);
    driver.settle();
    EXPECT_TRUE(navigation->isToolbarHidden());
}

TEST_F(ScreenController, ASegueHandsTheChildItsNodeAndScreen) {
    UIDriver driver;
    UIStoryboard::mainStoryboard()->registerSegue("Plain", [] { return std::make_shared<BaseViewController>(); });
    auto screen = tablesScreen();
    // Names the screen the segue asks the registry for; the child's screen id is compared with it
    // below.
    screen->childscreen = "SCREEN_MYSQL_TABLE_HOME";
    auto above = databasesNode();
    auto source = std::make_shared<BaseViewController>();
    source->setScreen(screen);
    source->setParent(above);
    navigation = std::make_shared<UINavigationController>(source);
    driver.setRoot(navigation);
    driver.settle();
    source->performSegueWithIdentifier("Plain");
    driver.settle();

    auto child = std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController());
    ASSERT_TRUE(child && child != source);
    EXPECT_EQ(child->screen()->id, "SCREEN_MYSQL_TABLE_HOME");
    EXPECT_EQ(child->callingViewController(), source);
    // The node is made for the child but describes the source: its screen, its data controller
    // and, as its own parent, the source's parent. The chain therefore reads child, source,
    // databases node.
    const ParentPtr& node = child->parent();
    EXPECT_EQ(node->screen(), screen);
    EXPECT_EQ(node->parent(), above);
    EXPECT_EQ(node->dataController(), source->dataController());
    // The segue was performed without a row, so the node carries none.
    EXPECT_TRUE(node->data().isNil());
    // The registry was asked with the very node the child ends up holding, so what it reads from
    // the chain while choosing a screen is what the child sees later.
    EXPECT_EQ(registry->asked.back().second, node);
}

TEST_F(ScreenController, OverlappingCallsShowOneIndicatorAndHoldTheBars) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        // Half a second on every answer leaves time to see both calls out at once. The override
        // for "Views" below replaces it for that one call.
        bridge.setOverride(Override{.delaySeconds = 0.5});
        // The second answer is held until the first is in: drawing the busy screen below may take
        // seconds on an instrumented build or a busy machine, and it must not outlast both calls.
        bridge.setOverrideFor(kTablesType, "Views", Override{.held = true, .body = R"({"Success":true,"Tables":[]})"});
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        auto data = grid->data();
        {
            // Settling leaves the calls out: the screen while they are out is what is looked at.
            PendingWork::Scope callsNotWaitedFor(false);
            // The two calls start by different routes, one through the data controller and one
            // straight through BridgeCaller, but both name this grid as the caller, so both are
            // counted on it.
            data->loadData(grid->parent());
            BridgeCaller::InvokeAppMatrix(kTablesType, "Views", {}, std::make_shared<Array>(), ReplyNeed::nothing(), grid, nullptr,
                                          Value());
        }
        ASSERT_TRUE(runUntil([&] { return grid->hudCount() == 2u; }));
        // Two calls are counted but one indicator is on the view: the count says when to remove
        // it, not how many to draw.
        EXPECT_EQ(indicatorsOn(grid->view()), 1u);
        EXPECT_FALSE(navigation->navigationBar()->isUserInteractionEnabled());
        EXPECT_FALSE(navigation->toolbar()->isUserInteractionEnabled());
        driver.settle();
        driver.snap(std::string("screens-busy-") + device + ".png");

        // The first call back: the rows are in, the indicator stays and the bar takes no tap.
        ASSERT_TRUE(runUntil([&] { return grid->hudCount() == 1; }));
        EXPECT_EQ(grid->afterLoads, 1);
        EXPECT_EQ(indicatorsOn(grid->view()), 1u);
        touch(driver, toolbarButton(*grid, 27));
        // 0 means no button has been recorded: the touch fell on a disabled bar and never reached
        // the data controller.
        EXPECT_EQ(data->lastClickedButton(), 0u);

        // The second back: the indicator goes and the bar works again.
        bridge.releaseHeld();
        ASSERT_TRUE(runUntil([&] { return grid->hudCount() == 0; }));
        driver.settle();
        EXPECT_EQ(indicatorsOn(grid->view()), 0u);
        EXPECT_TRUE(navigation->navigationBar()->isUserInteractionEnabled());
        touch(driver, toolbarButton(*grid, 27));
        EXPECT_EQ(data->lastClickedButton(), 27u);
        // The tap went through to the detail action, which wants a row.
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts().front().message, "Please select a Row.");
        // The recorder keeps its messages between devices, and the next round again expects
        // exactly one.
        MessageHelper::recorder().clear();
        bridge.setOverride(std::nullopt);
    }
}

TEST_F(ScreenController, TheCountNeverGoesBelowZeroAndCanBeEndedAtOnce) {
    UIDriver driver;
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    // A hide without a show before it. The count must stay at 0; if it went below, the next real
    // call would bring it back to 0 and show no indicator.
    grid->hideHud();
    EXPECT_EQ(grid->hudCount(), 0u);
    EXPECT_TRUE(navigation->navigationBar()->isUserInteractionEnabled());

    for (int i = 0; i < 3; ++i) grid->showHud();
    EXPECT_EQ(grid->hudCount(), 3u);
    // Three shows would normally need three hides. This ends them in one step and gives the bars
    // back with them.
    grid->forceHideHud();
    EXPECT_EQ(grid->hudCount(), 0u);
    // The grid lets go of its indicator at once, but the view is checked only after settling, when
    // any closing animation is over.
    EXPECT_FALSE(grid->HUD());
    EXPECT_TRUE(navigation->toolbar()->isUserInteractionEnabled());
    driver.settle();
    EXPECT_EQ(indicatorsOn(grid->view()), 0u);

    // A screen that leaves while busy gives the bars back.
    auto pushed = TestGrid::make(tablesScreen());
    navigation->pushViewController(pushed, false);
    // The bars belong to the navigation controller and are shared by the screens on it, so a lock
    // left behind by this screen would block the grid underneath.
    pushed->showHud();
    EXPECT_FALSE(navigation->navigationBar()->isUserInteractionEnabled());
    navigation->popViewControllerAnimated(false);
    // Drops the test's own reference, so that the screen can really go away with its count still
    // at 1.
    pushed.reset();
    driver.settle();
    EXPECT_TRUE(navigation->navigationBar()->isUserInteractionEnabled());
    EXPECT_TRUE(navigation->toolbar()->isUserInteractionEnabled());

    // A call made from another thread: the start is counted on the main queue.
    bridge.setOverrideFor(kTablesType, "Views", Override{.held = true, .body = R"({"Success":true,"Tables":[]})", .times = 1});
    // The block holds the grid weakly, so a call still waiting on the other thread does not keep
    // the screen alive. The count is read through runUntil because it rises later, on the main
    // queue.
    DispatchQueue::global()->async([weak = std::weak_ptr<BridgeCallerProtocol>(grid)] {
        BridgeCaller::InvokeAppMatrix(kTablesType, "Views", {}, std::make_shared<Array>(), ReplyNeed::nothing(), weak, nullptr, Value());
    });
    ASSERT_TRUE(runUntil([&] { return grid->hudCount() == 1; }));
    EXPECT_EQ(indicatorsOn(grid->view()), 1u);
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return grid->hudCount() == 0; }));
}

// A bridge that cannot be reached: one error saying why in words (not the error's domain, code
// and user info), the rows kept, and the screen usable after "OK".
TEST_F(ScreenController, AnUnreachableBridgeIsOneErrorInWordsAndTheScreenStaysUsable) {
    struct Case {
        const char* device;
        bool slow;  // the bridge does not answer within the call's one second, else nothing listens
        const char* message;
    };
    for (const Case& c : {Case{"ipad", false, "Could not connect to the server."},
                          Case{"iphone", false, "Could not connect to the server."},
                          Case{"ipad", true, "The request timed out."}}) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.message);
        UIDriver driver(c.device);
        MessageHelper::recorder().clear();
        // The case before left calls pointed at a stopped port or limited to one second, so every
        // case starts from the working bridge again.
        pointAt(bridge.port());
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        auto data = grid->data();
        // Gives the screen something to lose: ten rows and one finished load, both compared after
        // the failure.
        ASSERT_TRUE(loadFirstPage(grid));
        if (c.slow) {
            // Holds just one answer, the next one. Together with the one-second limit set below,
            // that call times out although the bridge is listening.
            bridge.setOverride(Override{.held = true, .times = 1});
            pointAt(bridge.port(), 1);
        } else {
            int stoppedPort;
            {
                // A bridge is started just to be given a port and is destroyed at the end of this
                // block. The port was real a moment ago and now nothing answers on it, so the
                // connection is refused instead of timing out.
                FakeBridge stopped;
                stoppedPort = stopped.port();
            }
            pointAt(stoppedPort);
        }
        grid->setRefresh(true);
        data->navigatePage(PAGE_FIRST);
        ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
        // Undone before the checks, because a failing ASSERT leaves the test at once and would
        // skip anything placed after it.
        bridge.setOverride(std::nullopt);
        bridge.releaseHeld();
        EXPECT_EQ(grid->hudCount(), 0u);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_TRUE(alerts()[0].isError);
        EXPECT_EQ(alerts()[0].title, "Error");
        EXPECT_EQ(alerts()[0].message, c.message);
        EXPECT_EQ(data->rows().size(), 10u) << "the rows stay";
        // Still 1 from the first page: a failed load does not count as a finished one.
        EXPECT_EQ(grid->afterLoads, 1);
        ASSERT_TRUE(driver.alert());
        driver.snap(std::string("screens-unreachable-bridge-") + c.device + (c.slow ? "-slow" : "") + ".png");
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        // Goes through a real touch, so it fails if the alert, the indicator or a disabled bar is
        // still in the way.
        touch(driver, toolbarButton(*grid, 27));
        EXPECT_EQ(data->lastClickedButton(), 27u);
    }
}

TEST_F(ScreenController, PoppingToAScreenLooksDownTheStackForIt) {
    UIDriver driver;
    auto make = [](const std::string& id) {
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = id;
        return TestGrid::make(screen);
    };
    // A, B, a controller pushed without a node, C, D.
    std::vector<std::shared_ptr<TestGrid>> grids;
    auto build = [&] {
        // Popping changes the stack, so every case gets new grids and a new navigation controller.
        grids = {make("A"), make("B"), make("C"), make("D")};
        navigation = std::make_shared<UINavigationController>(grids[0]);
        driver.setRoot(navigation);
        navigation->pushViewController(grids[1], false);
        navigation->pushViewController(std::make_shared<UIViewController>(), false);
        navigation->pushViewController(grids[2], false);
        navigation->pushViewController(grids[3], false);
        // Each grid's node is built from the grid before it, so the chain runs D, C, B, A and
        // leaves out the plain controller. The stack holds five controllers and the chain four
        // screens, so steps along one cannot be used as positions in the other.
        for (std::size_t i = 1; i < grids.size(); ++i) grids[i]->setParent(grids[i - 1]->createParent());
        driver.settle();
    };
    struct Case {
        const char* id;
        std::size_t left;
    };
    // The stack is A, B, plain, C, D. Going to B leaves A and B, so 2; going to C leaves the first
    // four, so 4. An unknown id, an empty one and D's own id all end at the root, so 1.
    for (const Case& c : std::vector<Case>{{"D", 1}, {"B", 2}, {"C", 4}, {"NOWHERE", 1}, {"", 1}}) {
        SCOPED_TRACE(c.id);
        build();
        grids[3]->poptoscreen(c.id);
        driver.settle();
        EXPECT_EQ(driver.navigationStack().size(), c.left);
    }

    // A grid in a popup: its chain runs on into the opener's screens, its stack does not.
    build();
    auto first = make("POPUP_FIRST");
    auto second = make("POPUP_SECOND");
    auto popupStack = std::make_shared<UINavigationController>(first);
    popupStack->pushViewController(second, false);
    // Ties the popup's second grid to D, so A can be found on its chain although A stands on
    // another navigation stack.
    second->setParent(grids[3]->createParent());
    grids[3]->showSimplePopupcontroller(popupStack, {500, 500}, {0, 0}, true);
    driver.settle();
    // A is not on the popup's stack, so the popup goes back to its own first screen, and the
    // opener keeps all five of its controllers.
    second->poptoscreen("A");
    driver.settle();
    EXPECT_EQ(popupStack->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 5u);
}

TEST_F(ScreenController, WhereAControllerStandsOnTheStack) {
    UIDriver driver;
    auto first = showGrid(driver, tablesScreen(), databasesNode());
    auto second = TestGrid::make(tablesScreen());
    // The source reads `navigation` each time it is asked, so it follows the pushes and pops
    // below. It captures the fixture, which is why it is taken off again at the end of the test.
    delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
    EXPECT_FALSE(first->disappearedOnPop());
    navigation->pushViewController(second, false);
    driver.settle();
    // Being covered is not being popped: the first grid has left the window but is still on the
    // stack, and that is what the answer turns on.
    EXPECT_FALSE(first->disappearedOnPop()) << "a screen pushed over it";
    EXPECT_FALSE(second->disappearedOnPop());
    EXPECT_TRUE(first->isInNavigationStack(second.get()));
    navigation->popViewControllerAnimated(false);
    driver.settle();
    // The test's own pointer keeps the popped grid alive, so it can still be asked after leaving
    // the stack.
    EXPECT_TRUE(second->disappearedOnPop());
    EXPECT_FALSE(first->isInNavigationStack(second.get()));
    EXPECT_TRUE(first->isInNavigationStack(first.get()));
    delegate()->setVisibleViewControllerSource(nullptr);
}

TEST_F(ScreenController, APopupReplacesTheOneOpenAndIsForgottenWhenItCloses) {
    UIDriver driver;
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    auto content = [] { return std::make_shared<UIViewController>(); };
    grid->showPopupController(content(), {300, 200}, PopoverArrowDirectionNone, nullptr, false);
    PopoverControllerPtr first = grid->popupController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contentSize().width, 300);
    // The tint and the border come from the defaults, as this call leaves its last arguments out.
    // The second popover passes them and has no border.
    EXPECT_EQ(first->tint(), 2);
    EXPECT_TRUE(first->border());
    grid->showSimplePopupcontroller(content(), {200, 100}, {0, 0}, true);
    driver.settle();

    // Another popover closes both first.
    grid->showPopupController(content(), {250, 150}, PopoverArrowDirectionUp, toolbarButton(*grid, 27), false, 0, false);
    driver.settle();
    EXPECT_NE(grid->popupController(), first);
    EXPECT_FALSE(grid->simplepopupController());
    // `first` is still held here, so its view can be shown to be off the screen and not merely
    // forgotten by the grid.
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(grid->popupController()->fromView(), toolbarButton(*grid, 27));
    EXPECT_FALSE(grid->popupController()->border());

    // Closed by a touch outside it: forgotten.
    driver.tapAt(1000, 400);
    driver.settle();
    EXPECT_FALSE(grid->popupController());
    grid->showSimplePopupcontroller(content(), {200, 100}, {0, 0}, true);
    driver.settle();
    grid->dismissPopup();
    driver.settle();
    EXPECT_FALSE(grid->simplepopupController());
}

TEST_F(ScreenController, AFormIsBuiltOnTheMainQueueBeforeItsViewThenPushedOrShownInAPopover) {
    const Value row("the row");
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        grid->ShowDetail(row, Class<DetailForm>::named("RecordingForm"), "Edit table");
        std::shared_ptr<DetailForm> opened;
        // ShowDetail returns before the form exists, so the data controller is polled until it has
        // one. The assignment inside the condition keeps the form that ended the wait.
        ASSERT_TRUE(runUntil([&] { return (opened = grid->dataController()->lastDetailViewController()) != nullptr; }));
        driver.settle();
        auto form = std::dynamic_pointer_cast<RecordingForm>(opened);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->builtOnMain);
        // Building must not touch the form's view: loading it early would run the view set-up
        // before the form has its fields.
        EXPECT_FALSE(form->viewLoadedWhileBuilding);
        EXPECT_EQ(form->builtTitle, "Edit table");
        EXPECT_EQ(form->loadedRows, std::vector<Value>{row});
        EXPECT_EQ(form->callingViewController(), grid);
        // Without being asked to push, a phone puts the form on the navigation stack, while a pad
        // shows it in a popover and leaves the grid on top.
        if (std::string(device) == "iphone") {
            EXPECT_EQ(navigation->topViewController(), form);
            EXPECT_FALSE(grid->popupController());
        } else {
            ASSERT_TRUE(grid->popupController());
            EXPECT_EQ(grid->popupController()->viewController(), form.get());
            EXPECT_EQ(grid->popupController()->arrowDirection(), 16u);
            EXPECT_TRUE(driver.viewWithText("Close")) << "the popover's done button";
            EXPECT_EQ(grid->popupController()->contentSize().width, 600);
            EXPECT_EQ(navigation->topViewController(), grid);
            driver.snap("screens-form-popover-ipad.png");
        }
    }

    // Asked to push, a pad pushes; no row loads nothing; no title builds the form's own.
    UIDriver driver("ipad");
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    // The last argument asks for a push, which overrides the popover a pad would otherwise use.
    grid->ShowDetail(Value(), Class<DetailForm>::named("RecordingForm"), std::nullopt, true);
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != grid; }));
    auto form = std::dynamic_pointer_cast<RecordingForm>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->loadedRows.empty());
    EXPECT_EQ(form->builtTitle, std::nullopt);
}

TEST_F(ScreenController, AFormThatCannotBeBuiltIsAnErrorAndNoForm) {
    UIDriver driver("iphone");
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    // The title is what makes this form fail to build: the same class opens with "Edit table" or
    // with no title in the test above.
    grid->ShowDetail(Value(), Class<DetailForm>::named("RecordingForm"), "Broken");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts()[0].message, "The form cannot be built.");
    EXPECT_TRUE(alerts()[0].isError);
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // A failed build leaves no last form behind, so later code cannot mistake it for an open one.
    EXPECT_FALSE(grid->dataController()->lastDetailViewController());

    MessageHelper::recorder().clear();
    // An unknown class is reported before ShowDetail returns, so nothing is waited for here,
    // unlike the failed build above, which is reported later.
    grid->ShowDetail(Value(), Class<DetailForm>::named("NoSuchDetailViewController"), std::nullopt);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Class not found: NoSuchDetailViewController");
}

TEST_F(ScreenController, FileDialogsAreKeptPerTreeModeAndType) {
    auto chooser = std::make_shared<FileChooser>();
    auto other = std::make_shared<FileChooser>();
    {
        // The pad's driver and grid end with this block, before the phone's driver is made.
        UIDriver driver("ipad");
        auto grid = showGrid(driver, tablesScreen(), databasesNode());

        grid->showLocalFileBrowser(true, "query.sql", "sql", "", "Save Query", chooser);
        ASSERT_EQ(RecordingBrowser::made, 1);
        ASSERT_TRUE(grid->simplepopupController());
        EXPECT_EQ(grid->simplepopupController()->contentSize().width, 400);
        EXPECT_EQ(grid->simplepopupController()->contentSize().height, 800);
        // The popup holds a navigation controller with the browser as its first screen, so the
        // browser is reached through the stack.
        auto* nav = dynamic_cast<UINavigationController*>(grid->simplepopupController()->viewController());
        ASSERT_TRUE(nav);
        auto browser = std::dynamic_pointer_cast<RecordingBrowser>(nav->viewControllers().front());
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->screen()->id, SCREEN_FILE_BROWSER);
        EXPECT_EQ(browser->screen()->title, "Save Query");
        EXPECT_TRUE(browser->saveDialog());
        EXPECT_EQ(browser->defaultFileName(), "query.sql");
        EXPECT_EQ(browser->type(), "sql");
        EXPECT_EQ(browser->fileBrowserDelegate(), chooser);
        driver.settle();
        driver.snap("screens-file-dialog-ipad.png");

        // The same mode and type: the same dialog, told of the new delegate.
        grid->showLocalFileBrowser(true, "other.sql", "sql", "", "Save Query", other);
        // The file name differs from the first call and the dialog is still reused: the name is
        // not part of what a dialog is kept by. The mode (save) and the type (sql) are.
        EXPECT_EQ(RecordingBrowser::made, 1);
        EXPECT_EQ(browser->fileBrowserDelegate(), other);
        // Another type, another mode, or the bridge host's tree: a new one.
        grid->showLocalFileBrowser(true, "report.csv", "csv", "", "Save", chooser);
        EXPECT_EQ(RecordingBrowser::made, 2);
        grid->showLocalFileBrowser(false, "", "csv", "", "Open", chooser);
        EXPECT_EQ(RecordingBrowser::made, 3);
        grid->showFileBrowser(false, "", "csv", "C:\\", "Open", chooser);
        EXPECT_EQ(RecordingBrowser::made, 4);
        // The cloud's dialog is kept apart.
        grid->showCloudFileBrowser(false, "", "csv", "", "Open", chooser);
        EXPECT_EQ(RecordingBrowser::made, 5);
        // The same request as two calls earlier. The count stays at 5, so opening the cloud's
        // dialog did not push out the one for the bridge host's tree.
        grid->showFileBrowser(false, "", "csv", "C:\\", "Open", chooser);
        EXPECT_EQ(RecordingBrowser::made, 5);
    }

    // On a phone the dialog is pushed.
    UIDriver phone("iphone");
    auto phoneGrid = showGrid(phone, tablesScreen(), databasesNode());
    phoneGrid->showFileBrowser(false, "", "dll", "C:\\", "Assemblies", chooser);
    phone.settle();
    auto pushed = std::dynamic_pointer_cast<RecordingBrowser>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->screen()->id, SCREEN_REMOTE_FILE_BROWSER);
    EXPECT_EQ(pushed->startupDir(), "C:\\");
}

TEST_F(ScreenController, ASavedFileSaysSoAndOffersToOpenIt) {
    UIDriver driver;
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    auto listener = std::make_shared<AlertListener>();
    const std::string documents = delegate()->applicationDocumentsDirectory();
    // The write does not make missing folders, as the last part of this test shows, so the
    // documents folder has to exist first.
    std::filesystem::create_directories(documents);
    const Bytes data{'a', ',', 'b', '\r', '\n'};

    grid->saveFile(documents + "/result.csv", data, false, true, listener, nullptr);
    // The file is read back without waiting, so it is written by the time saveFile returns. The
    // alert comes later and is waited for.
    EXPECT_EQ(NSFileManager::defaultManager().contentsAtPath(documents + "/result.csv"), data);
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    UIAlertView* alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Information");
    EXPECT_EQ(alert->message(), "Successfully Saved.");
    EXPECT_EQ(alert->tag(), 1000);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Close");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Open");
    ASSERT_TRUE(driver.pressAlertButton("Open"));
    // "Open" is button 1, after "Close" at 0. Tag 1000 tells the listener which alert was
    // answered.
    EXPECT_EQ(listener->dismissed, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1000, 1}}));

    // Without the offer: the plain information.
    grid->saveFile(documents + "/again.csv", data, false, false, listener, nullptr);
    // One message after two saves: the alert that offers "Open" does not go through the recorder,
    // while the plain one does.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Successfully Saved.");
    EXPECT_FALSE(alerts()[0].isError);
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    // Closed so that the wait for a pending alert further down cannot be met by this one.
    driver.pressAlertButton("OK");

    // A write that fails is an error saying why in words, never a success.
    MessageHelper::recorder().clear();
    grid->saveFile(documents + "/no such folder/result.csv", data, false, true, listener, nullptr);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(alerts()[0].message, "The file “result.csv” doesn’t exist.");
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    EXPECT_EQ(driver.alerts().size(), 1u) << "no success alert behind it";
}

TEST_F(ScreenController, ACloudSaveRunsItsCompletionThenSaysHowItWent) {
    UIDriver driver;
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    auto cloud = std::make_shared<RecordingCloud>();
    // The factory hands out this same object each time, so the test can read what the grid saved
    // and set the failure for the next save.
    registerClass(Class<Object>::of<RecordingCloud>("CloudDocumentStore", [cloud] { return cloud; }));
    const Bytes data{'x'};
    std::vector<std::string> order;

    // The four-argument save offers "Open" to the data controller.
    grid->saveFile("result.csv", data, true, [&] { order.push_back(UIAlertView::pendingAlerts().empty() ? "completion" : "late"); });
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    EXPECT_EQ(order, std::vector<std::string>{"completion"});
    ASSERT_EQ(cloud->saved.size(), 1u);
    EXPECT_EQ(cloud->saved[0].first, "result.csv");
    EXPECT_EQ(cloud->saved[0].second, data);
    UIAlertView* alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 1001);
    // The alert holds its delegate weakly, so it is locked before being compared with the data
    // controller.
    EXPECT_EQ(alert->delegate().lock(), std::static_pointer_cast<UIAlertViewDelegate>(grid->dataController()));
    driver.pressAlertButton("Close");

    cloud->failure = NSError::withDescription("CloudDomain", 4, "The container is not available.");
    // The completion runs for a failed save too: the first save added one entry to `order` and
    // this one makes it two. A caller must not read the call itself as success.
    grid->saveDataToCloud(data, "result.csv", true, {}, [&] { order.push_back("completion"); });
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(order.size(), 2u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_NE(alerts()[0].message.find("The container is not available."), std::string::npos);
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    EXPECT_EQ(driver.alerts().size(), 1u) << "no success alert behind it";
}

TEST_F(ScreenController, AfterAPreviewTheToolbarComesBackALittleLater) {
    UIDriver driver;
    TestClock clock;
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    ASSERT_FALSE(navigation->isToolbarHidden());
    // The plain return comes first and shows the toolbar at once. The return from a preview starts
    // with it hidden and waits for the clock.
    for (bool fromPreview : {false, true}) {
        SCOPED_TRACE(fromPreview ? "from a preview" : "from another screen");
        navigation->pushViewController(std::make_shared<UIViewController>(), false);
        navigation->setToolbarHidden(true);
        // Set while the grid is covered and used up when it comes back, so a later ordinary return
        // is not delayed as well.
        grid->setPopFromQuorPreview(fromPreview);
        driver.settle();
        navigation->popViewControllerAnimated(false);
        driver.settle();
        EXPECT_EQ(navigation->isToolbarHidden(), fromPreview);
        EXPECT_FALSE(grid->popFromQuorPreview());
        // The clock is moved by hand to just before and just after the moment: 0.74 seconds is too
        // early, and 0.02 more makes 0.76, when the toolbar must be back. The delay is thus held
        // between the two without any real waiting.
        clock.advance(0.74);
        EXPECT_EQ(navigation->isToolbarHidden(), fromPreview) << "still sliding away";
        clock.advance(0.02);
        EXPECT_FALSE(navigation->isToolbarHidden());
    }
}

}  // namespace
