// A form's row being typed in on a phone stays whole between the bars and the keys, whichever
// way the phone was held when the typing started and however it turns while the keys are up:
// the settings form on a notched phone, and a grid's filter form on both phones, opened
// upright or opened sideways with its choices made first on the lists it pushes. Once the keys
// go, a drag takes the form back to its first row.

#include <functional>

#include <gtest/gtest.h>

#include "forms/BridgeDetailViewController.h"
#include "forms/PreferencesDetailViewController.h"
#include "foundation/Preferences.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "screens/ScreenFactory.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

class TypingThroughTurns : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        registry->makers[SCREEN_INQUERY_GENERAL] = [](const ParentPtr& parent) {
            return ScreenFactory().GetScreen(SCREEN_INQUERY_GENERAL, parent);
        };
        if (!delegate()->currentPreferences()) delegate()->setCurrentPreferences(std::make_shared<Preferences>());
    }
    void TearDown() override {
        landscape(false);
        DetailFormTest::TearDown();
    }

    std::shared_ptr<QuickDetailViewController> openPreferences(const std::string& device) {
        showCaller(device);
        return open<PreferencesDetailViewController>("PreferencesDetailViewController", Value(delegate()->currentPreferences()));
    }
    // A new filter's form over a tables screen, the phone held sideways or not: the filter
    // screen and the form pushed, as on a phone.
    std::shared_ptr<QuickDetailViewController> openFilter(const std::string& device, bool sideways) {
        driver.reset();
        driver = std::make_unique<UIDriver>(device);
        turn(sideways);
        ParentPtr above = databasesNode();
        // The segue a phone takes to the filter screen.
        above->screen()->toSegue = SEGUE_MENU;
        MainCollectionViewControllerPtr opener = showMain(*driver, tablesScreen(), above);
        if (!runUntil([&] { return opener->dataController()->table() != nullptr; })) return nullptr;
        driver->settle();
        opener->showPopup(POPUP_INQUERY);
        driver->settle();
        auto filters = std::dynamic_pointer_cast<MainCollectionViewController>(navigation->topViewController());
        if (!filters || filters == opener) return nullptr;
        filters->dataController()->addRow();
        std::shared_ptr<DetailForm> form;
        EXPECT_TRUE(runUntil([&] { return (form = filters->dataController()->lastDetailViewController()) != nullptr; }));
        driver->settle();
        return std::dynamic_pointer_cast<QuickDetailViewController>(form);
    }
    // Chosen as a person does: the row pushes its list, a tap on the item brings the form back.
    void pick(const std::string& row, const std::string& item) {
        ASSERT_TRUE(driver->tap(row));
        ASSERT_TRUE(driver->tap(item));
        clock.advance(0.31);
        driver->settle();
    }
    // The row's field taps to take the keys, and some text is typed.
    void startTyping(QuickDetailViewController& form, const std::string& title) {
        reveal(form, title);
        FormTextField* field = fieldOf(form, title);
        ASSERT_TRUE(field) << title;
        ASSERT_TRUE(driver->tapView(field)) << title;
        ASSERT_TRUE(driver->type("7")) << title;
    }
    // What a person sees of the row typed in: all of it, below the title bar and above the
    // keys with their bar.
    void expectTypedRowInView(QuickDetailViewController& form, const std::string& title, const std::string& when) {
        SCOPED_TRACE(when);
        FormTextField* field = fieldOf(form, title);
        ASSERT_TRUE(field) << title << ": its row has no cell on screen";
        EXPECT_TRUE(field->isFirstResponder()) << title;
        UIKeyboard& keys = driver->window().keyboard();
        ASSERT_TRUE(keys.isVisible());
        UIView* cell = field->superview();
        while (cell && !dynamic_cast<UITableViewCell*>(cell)) cell = cell->superview();
        ASSERT_TRUE(cell);
        const CGRect row = cell->convertRectToView(cell->bounds(), nullptr);
        UINavigationBar* bar = form.navigationController()->navigationBar();
        const double top = CGRectGetMaxY(bar->convertRectToView(bar->bounds(), nullptr));
        EXPECT_GE(row.origin.y, top - 0.5) << title << " row " << testing::PrintToString(row) << " under the title bar";
        EXPECT_LE(CGRectGetMaxY(row), CGRectGetMinY(keys.frame()) + 0.5)
            << title << " row " << testing::PrintToString(row) << " under the keys at " << CGRectGetMinY(keys.frame());
    }
    void turn(bool sideways) {
        landscape(sideways);
        driver->settle();
    }
};

TEST_F(TypingThroughTurns, TheRowBeingTypedStaysBetweenTheBarsAndTheKeys) {
    struct Case {
        const char* name;
        const char* device;
        bool filter;  // else the settings
        const char* field;
        bool openedSideways;
    };
    const Case cases[] = {
        {"settings-rows", "iphone-notch", false, "Rows", false},
        {"settings-port", "iphone-notch", false, "Incoming Port", false},
        {"filter-iphone", "iphone", true, "Value", false},
        {"filter-notch", "iphone-notch", true, "Value", false},
        {"filter-opened-sideways-iphone", "iphone", true, "Value", true},
        {"filter-opened-sideways-notch", "iphone-notch", true, "Value", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<QuickDetailViewController> form = c.filter ? openFilter(c.device, c.openedSideways) : openPreferences(c.device);
        ASSERT_TRUE(form);
        if (c.openedSideways) {
            // Each list pushed over the form and gone again.
            pick("Column", "Engine");
            pick("Operator", "Equal To");
        }
        startTyping(*form, c.field);
        expectTypedRowInView(*form, c.field, c.openedSideways ? "typed sideways" : "typed upright");
        turn(!c.openedSideways);
        expectTypedRowInView(*form, c.field, c.openedSideways ? "turned upright" : "turned sideways");
        turn(c.openedSideways);
        expectTypedRowInView(*form, c.field, "turned back");
        driver->snap(std::string("forms3-typing-turned-") + c.name + ".png");
        if (FormTextField* field = fieldOf(*form, c.field)) field->resignFirstResponder();
        driver->settle();
    }
}

// Sideways, a field typed in and the keys put away with Done: the keys' room is given back
// whole, and dragging down from a row's field takes the form back to its first row.
TEST_F(TypingThroughTurns, AFormTypedSidewaysIsDraggedBackToItsFirstRowOnceTheKeysGo) {
    struct Case {
        const char* name;
        const char* device;
        bool bridge;  // else the settings
        const char* field;
        const char* first;
    };
    const Case cases[] = {
        {"settings-iphone", "iphone", false, "Rows", "Background"},
        {"settings-notch", "iphone-notch", false, "Rows", "Background"},
        {"settings-port-iphone", "iphone", false, "Incoming Port", "Background"},
        {"bridge-iphone", "iphone", true, "Password", "Bridge Server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<QuickDetailViewController> form;
        if (c.bridge) {
            showCaller(c.device);
            callerData()->setLastClickedButton(1);
            form = open<QuickDetailViewController>("BridgeDetailViewController", Value(Bridge::Add()));
        } else {
            form = openPreferences(c.device);
        }
        ASSERT_TRUE(form);
        turn(true);
        startTyping(*form, c.field);
        FormTextField* field = fieldOf(*form, c.field);
        ASSERT_TRUE(field);
        field->resignFirstResponder();
        driver->settle();
        ASSERT_FALSE(driver->window().keyboard().isVisible());
        FormDialogTableView& table = *form->formDialogTableView();
        EXPECT_EQ(table.contentInset().bottom, driver->window().bounds().size.height - CGRectGetMaxY(driver->safeFrame()))
            << "no room of the keys is kept";
        EXPECT_LE(table.contentOffset().y, table.maximumContentOffset().y);
        ASSERT_GT(table.contentOffset().y, table.minimumContentOffset().y) << "typing scrolled the form";
        // Dragged down from the field until the form moves no more.
        for (int drag = 0; drag < 5; ++drag) {
            const double before = table.contentOffset().y;
            const CGRect from = field->convertRectToView(field->bounds(), nullptr);
            ASSERT_TRUE(driver->drag({CGRectGetMidX(from), CGRectGetMidY(from)}, {CGRectGetMidX(from), CGRectGetMidY(from) + 150}));
            if (table.contentOffset().y == before) break;
        }
        EXPECT_EQ(table.contentOffset().y, table.minimumContentOffset().y) << "the form's start is out of reach";
        EXPECT_FALSE(field->isFirstResponder()) << "the drag began typing";
        FormElementPtr first = element(*form, c.first);
        UITableViewCellPtr cell = first ? form->formDialogTableView()->cellForElement(*first) : nullptr;
        ASSERT_TRUE(cell) << c.first << " has no cell on screen";
        UINavigationBar* bar = form->navigationController()->navigationBar();
        EXPECT_GE(cell->convertRectToView(cell->bounds(), nullptr).origin.y, CGRectGetMaxY(bar->convertRectToView(bar->bounds(), nullptr)) - 0.5)
            << c.first << " under the title bar";
        driver->snap(std::string("forms3-dragged-back-") + c.name + ".png");
        turn(false);
    }
}

}  // namespace
