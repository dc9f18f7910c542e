/*
 * Checks that performing a segue builds the destination, prepares it with the caller's current
 * state and pushes it before the call returns. The fixture fills a board with two scenes and one
 * segue, and the board hands out a Browser, either on top of a navigation controller or alone. The
 * Browser writes the stack size into its log while preparing and again after the call, so the
 * order of the steps can be compared as text. The driver puts the controllers on screen and
 * settles pending work before appearance or presentation is checked.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// A list screen that reads the record it was handed when it is made ready.
class ListSelect : public UIViewController {
public:
    std::string record;
    std::string seenOnAppear;
    void viewWillAppear(bool) override { seenOnAppear = record; }
};

// The caller swaps a record field, performs the segue and puts the field back at once: the
// destination must get the swapped value, in the call.
class Browser : public UIViewController {
public:
    std::string stackSize() {
        return navigationController() ? std::to_string(navigationController()->viewControllers().size()) : "none";
    }
    std::string field = "saved";
    std::vector<std::string> log;
    std::shared_ptr<ListSelect> destination;
    void openList() {
        std::string keep = field;
        field = "swapped";
        // prepareForSegue runs inside this call, while field still reads "swapped". The log line
        // after it takes the stack size before field is put back, so a push left for later would
        // be logged as 1 instead of 2.
        performSegueWithIdentifier("showList", Value("row 4"));
        log.push_back("restore, stack " + stackSize());
        field = keep;
    }
    void prepareForSegue(UIStoryboardSegue& segue, const Value& sender) override {
        destination = std::dynamic_pointer_cast<ListSelect>(segue.destinationViewController());
        // A failed ASSERT_TRUE returns from this method alone, not from the test: record and log
        // stay untouched, and the test checks destination again itself.
        ASSERT_TRUE(destination);
        destination->record = field;
        log.push_back("prepare " + segue.identifier() + " from " + sender.stringValue() + ", stack " + stackSize());
    }
};

class StoryboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        board = UIStoryboard::storyboardWithName("Tests");
        // Drops whatever is still registered under this name, so a test starts from the three
        // registrations below; segues added inside a test go again in TearDown.
        board->removeAll();
        board->registerScene("MainCollectionViewController", [] { return std::make_shared<Browser>(); });
        board->registerScene("ListSelectViewController", [] { return std::make_shared<ListSelect>(); });
        board->registerSegue("showList", "ListSelectViewController");
    }
    void TearDown() override { board->removeAll(); }
    UIDriver driver;
    UIStoryboardPtr board;
};

TEST_F(StoryboardTest, ASegueIsPreparedInsideTheCallAndPushedBeforeTheCallerRestores) {
    auto nav = std::dynamic_pointer_cast<UINavigationController>(board->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    auto browser = std::dynamic_pointer_cast<Browser>(nav->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->storyboard(), board);
    driver.setRoot(nav);
    browser->openList();
    EXPECT_EQ(browser->log, (std::vector<std::string>{"prepare showList from row 4, stack 1", "restore, stack 2"}));
    EXPECT_EQ(browser->field, "saved");
    ASSERT_TRUE(browser->destination);
    EXPECT_EQ(browser->destination->record, "swapped");
    EXPECT_EQ(nav->topViewController(), browser->destination);
    // The appearance callback is given until here to run; the checks above need no settling
    // because the push belongs to the call.
    driver.settle();
    EXPECT_EQ(browser->destination->seenOnAppear, "swapped");
}

TEST_F(StoryboardTest, UnknownScenesAndSeguesRaiseInsteadOfDoingNothing) {
    auto nav = std::dynamic_pointer_cast<UINavigationController>(board->instantiateInitialViewController());
    driver.setRoot(nav);
    auto browser = std::dynamic_pointer_cast<Browser>(nav->topViewController());
    try {
        browser->performSegueWithIdentifier("showNothing");
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
        EXPECT_NE(e.reason().find("'showNothing'"), std::string::npos) << e.reason();
    }
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_THROW(board->instantiateViewControllerWithIdentifier("FileBrowserViewController"), NSException);

    // A segue to a scene nobody registered fails the same way, before anything is pushed.
    board->registerSegue("showFiles", "FileBrowserViewController");
    // The segue is known this time, so it is the scene that cannot be made. The empty log below
    // shows that prepareForSegue was not reached.
    EXPECT_THROW(browser->performSegueWithIdentifier("showFiles"), NSException);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(browser->log.empty());
}

TEST_F(StoryboardTest, WithoutANavigationControllerTheDestinationIsPresented) {
    auto browser = std::dynamic_pointer_cast<Browser>(board->instantiateViewControllerWithIdentifier("MainCollectionViewController"));
    // With the browser itself as root there is no navigation stack to push onto.
    driver.setRoot(browser);
    board->registerSegue("modalList", "ListSelectViewController");
    browser->performSegueWithIdentifier("modalList");
    driver.settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ListSelect>(browser->presentedViewController()));
}

}  // namespace
