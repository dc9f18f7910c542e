// The share button of a real grid screen: the export menu where the device wants it, and a
// chosen document made from the grid's rows and handed to the mail composer.

#include <gtest/gtest.h>

#include "platform/services/MFMailComposeViewController.h"
#include "reports/exportscreens/ExportMenu.h"
#include "reports/exportscreens/GridExportMenuMaker.h"
#include "screens/ScreenFactory.h"
#include "screens/ListSelectViewController.h"
#include "toolkit/SimplePopupViewController.h"
#include "tests/screens/GridTesting.h"

namespace {

// Runs the export menu from the share action on a real grid to the composed mail. The fixture
// installs the menu maker on the application delegate and removes it again in teardown, and the
// first test walks the same path on a tablet and a phone: share, find the list, check its rows,
// choose one, inspect the attachment. The second test lets go of the grid while the list stays
// alive, then makes a choice. Composed mails are kept in a static record shared by both tests, so
// it is emptied before it is counted.
class GridExport : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setExportMenuMaker(std::make_shared<GridExportMenuMaker>());
        MFMailComposeViewController::clearComposedMails();
        // The chooser's record as the application's registry makes it.
        registry->makers[ExportMenu::screenId] = [](const ParentPtr& parent) { return ScreenFactory().GetScreen(ExportMenu::screenId, parent); };
    }
    void TearDown() override {
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setExportMenuMaker(nullptr);
        GridScreenTest::TearDown();
    }
};

// Keeps the list's order, so a text's position here is also the index its row passes to the select
// handler.
std::vector<std::string> rowTexts(const ListSelectViewController& list) {
    std::vector<std::string> texts;
    for (const Value& row : list.rows) texts.push_back(row.asString());
    return texts;
}

TEST_F(GridExport, ShareShowsTheMenuAndMailsTheChosenDocumentOfTheGridsRows) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        // SetUp clears once per test, but this loop mails once per device: without this the second
        // pass would find two mails and fail the count of one below.
        MFMailComposeViewController::clearComposedMails();
        UIDriver driver(device);
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        ASSERT_TRUE(loadFirstPage(grid));
        performSelector(*grid->data(), "share:", Value());
        driver.settle();

        std::shared_ptr<ListSelectViewController> list;
        // The tablet shows the list in a popup owned by the grid; the phone has no popup and
        // pushes the list onto the navigation stack, where it is the last controller.
        if (std::string(device) == "ipad") {
            const auto& popup = grid->simplepopupController();
            ASSERT_TRUE(popup);
            EXPECT_EQ(popup->contentSize().width, 645);
            EXPECT_EQ(popup->contentSize().height, 275 + 44);
            auto* wrapper = dynamic_cast<UINavigationController*>(popup->viewController());
            ASSERT_TRUE(wrapper);
            list = std::dynamic_pointer_cast<ListSelectViewController>(wrapper->viewControllers().front());
            // Under the search bar every row shows whole inside the box.
            ASSERT_TRUE(list);
            // Converting to a null view gives window coordinates, so this box and the row frames
            // below can be compared although they belong to different views.
            const CGRect box = wrapper->view()->convertRectToView(wrapper->view()->bounds(), nullptr);
            // These are the last two of the six rows, so when they fit, the rows above them fit as
            // well.
            for (const char* text : {"Mail PDF", "Mail XLS"}) {
                UIView* row = driver.viewWithText(text);
                ASSERT_TRUE(row) << text;
                // The row's enclosing view is measured rather than the text alone, which could fit
                // while its tile is cut off.
                UIView* tile = row->superview();
                const CGRect frame = tile->convertRectToView(tile->bounds(), nullptr);
                // Clear of the box's 5-point border.
                EXPECT_LE(CGRectGetMaxY(frame) + 5, CGRectGetMaxY(box)) << text;
            }
        } else {
            EXPECT_FALSE(grid->simplepopupController());
            list = std::dynamic_pointer_cast<ListSelectViewController>(navigation->viewControllers().back());
        }
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->screen());
        EXPECT_EQ(list->screen()->id, "List Image Selector");
        EXPECT_EQ(list->screen()->title, "Options");
        // The order matters as much as the texts: the choice below goes by index, and index 3 is
        // "Mail CSV".
        EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Save CSV", "Save PDF", "Save XLS", "Mail CSV", "Mail PDF", "Mail XLS"}));
        EXPECT_EQ(list->images, (std::vector<std::string>{"savecsv", "savepdf", "savexls", "mailcsv", "mailpdf", "mailxls"}));
        ASSERT_TRUE(list->dataController());
        EXPECT_EQ(list->dataController()->count(), 6u);
        driver.snap(std::string("export-menu-") + device + ".png");

        // "Mail CSV": the document is made off the main queue and comes back to the composer.
        list->listSelectHandler(list->rows[3], 3);
        ASSERT_TRUE(runUntil([] { return !MFMailComposeViewController::composedMails().empty(); }));
        driver.settle();
        if (std::string(device) == "ipad") {
            EXPECT_FALSE(grid->simplepopupController());
        }
        const auto mails = MFMailComposeViewController::composedMails();
        ASSERT_EQ(mails.size(), 1u);
        // The grid's title serves twice, as the mail's subject and, with the extension added, as
        // the attachment's name.
        const std::string title = grid->title();
        EXPECT_EQ(mails[0].subject, title);
        ASSERT_EQ(mails[0].attachments.size(), 1u);
        EXPECT_EQ(mails[0].attachments[0].fileName, title + ".csv");
        EXPECT_EQ(mails[0].attachments[0].mimeType, "text/csv");
        const std::string text(mails[0].attachments[0].data.begin(), mails[0].attachments[0].data.end());
        EXPECT_TRUE(text.starts_with("Name,")) << text;
        EXPECT_NE(text.find("table_01"), std::string::npos) << text;
        EXPECT_TRUE(alerts().empty());
    }
}

// A grid that went away before the user chose: nothing is made, nothing crashes.
TEST_F(GridExport, AChoiceAfterTheGridClosedDoesNothing) {
    UIDriver driver("iphone");
    // Declared outside the block so that the list and its handler outlive the grid.
    std::shared_ptr<ListSelectViewController> list;
    {
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        ASSERT_TRUE(loadFirstPage(grid));
        performSelector(*grid->data(), "share:", Value());
        driver.settle();
        list = std::dynamic_pointer_cast<ListSelectViewController>(navigation->viewControllers().back());
        ASSERT_TRUE(list);
        // Replacing the root and resetting the fixture's pointer drop the old navigation stack;
        // the local grid pointer goes at the end of the block.
        driver.setRoot(std::make_shared<UINavigationController>(std::make_shared<UIViewController>()));
        navigation.reset();
        driver.settle();
    }
    list->listSelectHandler(list->rows[0], 0);
    driver.settle();
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
}

}  // namespace
