// The cloud file dialog and the general cloud browser over the real cloud document store and
// its folder-backed container: what the level lists and which item each tile holds, live
// updates, the save dialog's refusals, deleting behind the busy indicator (signed in and
// out), a screen's save to the cloud, and previewing from the general browser.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/RunLoop.h"
#include "platform/services/NSMetadataItem.h"
#include "platform/services/UbiquityContainer.h"
#include "screens/BridgeScreenFactory.h"
#include "screens/CloudFileBrowserDataController.h"
#include "screens/cloud/CloudDocumentStore.h"
#include "toolkit/QuorPreviewController.h"
#include "tests/platform/services/CloudTesting.h"
#include "tests/screens/FileBrowserTesting.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a signed-in account and four files in the container's folder, two of which the
// level should list. The account setting and the shared store belong to the whole process, so
// TearDown puts them back for the next test.
class CloudDialog : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        UbiquityContainer::setAccountAvailableForTesting(true);
        CloudDocumentStore::registerAtStartUp();
        folder = UbiquityContainer::documentsPath();
        fs::create_directories(folder);
        // A hidden file sorts between the others, so a list that kept it among the names
        // only would pair the later tiles with the wrong items.
        for (const char* name : {"a.csv", ".hidden.txt", "b.txt", "README"}) write(name, name);
    }
    void TearDown() override {
        // Work still queued on the main loop runs out before the shared store is reset, so that a
        // late callback does not meet the next test's state.
        RunLoop::main().runUntilIdle(waitCeiling());
        CloudDocumentStore::resetSharedCloudForTesting();
        UbiquityContainer::setAccountAvailableForTesting(std::nullopt);
        FileBrowserTest::TearDown();
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the call returns. An existing file of that name is overwritten.
    void write(const std::string& name, const std::string& text) const { std::ofstream(folder + "/" + name) << text; }

    // The host opens the cloud dialog in save mode; its first list is in.
    FileBrowserViewControllerPtr launch(UIDriver& driver, BaseViewController& host, std::weak_ptr<FileBrowserProtocol> chooser,
                                        const std::string& title = "File Browser [iCloud]") {
        // The chooser arrives as a weak pointer. Tests that pass a fresh make_shared let it expire
        // once launch returns, which is enough while they don't save; a test that saves must keep
        // its own reference.
        host.showCloudFileBrowser(true, "report.csv", "csv", "", title, std::move(chooser));
        driver.settle();
        auto dialog = shownDialog(host);
        if (!dialog) {
            // gtest's ASSERT macros return without a value and can't stand in a function that
            // returns a pointer. The failure is recorded here, and the null makes the caller's
            // ASSERT_TRUE end the test.
            ADD_FAILURE() << "no cloud dialog shown";
            return nullptr;
        }
        if (!waitForList(driver, dialog, 2)) {
            ADD_FAILURE() << "the dialog's list never showed its two files";
            return nullptr;
        }
        return dialog;
    }
    [[nodiscard]] static bool waitForList(UIDriver& driver, const MainCollectionViewControllerPtr& level, std::size_t rows) {
        // The outcome is taken before settling, which then lets the views catch up with the new
        // count. Callers have to check the result, because the failure added below does not stop
        // them.
        const bool reached = runUntil([&] { return level->dataController()->count() == rows; });
        driver.settle();
        if (!reached) ADD_FAILURE() << "the list has " << level->dataController()->count() << " rows, not " << rows;
        return reached;
    }
    // Each tile's item names the file the tile shows.
    static void expectPaired(const MainCollectionViewControllerPtr& level) {
        // A failed ASSERT_TRUE leaves this helper but not the test that called it. A level without
        // rows passes, so callers check the names or the count as well.
        const BaseDataControllerPtr& data = level->dataController();
        for (std::uint64_t i = 0; i < data->count(); ++i) {
            auto tile = level->getMenuGridData(i);
            ASSERT_TRUE(tile);
            auto item = tile->Data.asObjectOf<NSMetadataItem>();
            ASSERT_TRUE(item) << tile->Menu;
            EXPECT_EQ(item->fileSystemName(), tile->Menu);
            EXPECT_EQ(tile->Image, "workitems");
        }
    }
    static std::vector<std::string> sortedNames(const MainCollectionViewControllerPtr& level) {
        // Sorting keeps the comparison independent of the order in which the store reports the
        // files.
        std::vector<std::string> listed = names(level);
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    std::string folder;
};

TEST_F(CloudDialog, TheLevelListsVisibleCloudFilesEachWithItsOwnItemAndFollowsChanges) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto host = showHost(driver);
        auto dialog = launch(driver, *host, std::make_shared<ObjectChooser>());
        ASSERT_TRUE(dialog);
        auto data = std::dynamic_pointer_cast<CloudFileBrowserDataController>(dialog->dataController());
        ASSERT_TRUE(data);
        EXPECT_EQ(data->cloudDocumentStore(), CloudDocumentStore::sharedCloud());
        // The store knows the controller through its delegate interface, so the controller is cast
        // to that type before the two pointers are compared.
        EXPECT_EQ(CloudDocumentStore::sharedCloud()->delegate().lock(), std::dynamic_pointer_cast<CloudDocumentStoreDelegate>(data));
        // No name without a dot, no hidden file.
        EXPECT_EQ(sortedNames(dialog), (std::vector<std::string>{"a.csv", "b.txt"}));
        expectPaired(dialog);
        // The metadata list is filtered like the tiles: four files in the folder, two items here.
        EXPECT_EQ(data->metadataList().size(), 2u);
        EXPECT_EQ(dialog->title(), "File Browser [iCloud]");
        EXPECT_EQ(dialog->fileName()->text(), "report.csv");
        driver.snap(std::string("cloud-dialog-save-") + device + ".png");

        // A file arriving from elsewhere shows up while the dialog is open.
        write("c.pdf", "%PDF");
        ASSERT_TRUE(waitForList(driver, dialog, 3));
        EXPECT_EQ(sortedNames(dialog), (std::vector<std::string>{"a.csv", "b.txt", "c.pdf"}));
        expectPaired(dialog);
        // The folder is shared by both passes of the loop, and launch waits for exactly two rows.
        // Without this removal the iPhone pass would start with three files.
        fs::remove(folder + "/c.pdf");
        ASSERT_TRUE(waitForList(driver, dialog, 2));
    }
}

TEST_F(CloudDialog, TheSearchKeepsEachTileWithItsItemAndTheColumnShowsTheName) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, std::make_shared<ObjectChooser>());
    ASSERT_TRUE(dialog);
    auto data = dialog->dataController();
    // The term is a piece from the middle of the name and in the other case, so this covers both
    // partial and case-blind matching.
    data->searchData("B.T");
    EXPECT_EQ(names(dialog), std::vector<std::string>{"b.txt"});
    expectPaired(dialog);
    EXPECT_EQ(data->columnValues(0), (Array{Value(std::string("b.txt"))}));
    // A new list is searched again.
    write("bb.txt", "");
    // The wait is on rows(), which holds the whole list, while the names show what the search lets
    // through. With a.csv, b.txt and bb.txt there are three rows, and "B.T" is found in two of
    // them.
    ASSERT_TRUE(runUntil([&] { return data->rows().size() == 3; })) << data->rows().size() << " rows";
    EXPECT_EQ(sortedNames(dialog), (std::vector<std::string>{"b.txt", "bb.txt"}));
    expectPaired(dialog);
    data->searchData("");
    EXPECT_EQ(names(dialog).size(), 3u);
}

TEST_F(CloudDialog, SaveRefusesEmptyUnusableAndExistingNamesAndOtherwiseChoosesTheBareName) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    // Kept in a variable because launch takes it weakly and the log is read after the save.
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, chooser);
    ASSERT_TRUE(dialog);

    struct Case {
        std::string typed;
        std::string message;
    };
    // Four ways to be refused: nothing typed, a name that means the parent folder, a name with a
    // path separator, and a name that is already in the folder.
    for (const Case& refused : {Case{"", "Invalid File Name."}, Case{"..", "Invalid File Name."},
                                Case{"sub/x.csv", "Invalid File Name."}, Case{"a.csv", "File already exists."}}) {
        SCOPED_TRACE(refused.typed);
        typeName(driver, dialog, refused.typed);
        ASSERT_TRUE(driver.tapView(dialog->buttonSave()));
        driver.settle();
        EXPECT_EQ(messages(), std::vector<std::string>{refused.message});
        EXPECT_TRUE(chooser->log.files.empty());
        EXPECT_EQ(shownDialog(*host), dialog) << "the dialog stays";
        // The alert and the recorded messages are cleared on each pass; otherwise messages() would
        // still hold the earlier refusals and the one-element comparison would fail.
        closeAlerts(driver);
        MessageHelper::recorder().clear();
    }

    typeName(driver, dialog, "new.csv");
    ASSERT_TRUE(driver.tapView(dialog->buttonSave()));
    driver.settle();
    EXPECT_TRUE(alerts().empty());
    ASSERT_EQ(chooser->log.files.size(), 1u);
    EXPECT_EQ(chooser->log.files[0]->name(), "new.csv");
    // The dialog hands over a bare name without a parent folder, and the caller decides where the
    // data goes.
    EXPECT_FALSE(chooser->log.files[0]->parent());
    EXPECT_EQ(chooser->log.types, std::vector<std::string>{"csv"});
    EXPECT_FALSE(fs::exists(folder + "/new.csv")) << "the caller writes it";
}

TEST_F(CloudDialog, DeleteShowsThenHidesTheBusyIndicatorAndClearsTheSelection) {
    UIDriver driver("iphone");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, std::make_shared<ObjectChooser>());
    ASSERT_TRUE(dialog);
    auto data = dialog->dataController();
    // Both rows go, one after the other; the last leaves an empty grid.
    for (const char* name : {"b.txt", "a.csv"}) {
        SCOPED_TRACE(name);
        // Taken anew on each pass: 2 before b.txt goes and 1 before a.csv goes, so the waits below
        // are for 1 and then 0 rows.
        const std::size_t before = data->count();
        ASSERT_TRUE(selectRow(driver, dialog, name));
        // The selector raises the question first; the deletion starts when Ok is pressed.
        performSelector(*data, "remove:");
        ASSERT_TRUE(driver.alert());
        EXPECT_EQ(driver.alert()->message(), "Delete " + std::string(name) + "?");
        // The deletion may end before the press has settled: the indicator is watched at
        // every step of the main loop instead of after the press.
        std::uint64_t mostShown = 0;
        auto watch = RunLoopObserver::make(RunLoopAllActivities, true, 0, [&](RunLoopObserver&, RunLoopActivity) {
            mostShown = std::max(mostShown, dialog->hudCount());
        });
        RunLoop::main().addObserver(watch, NSRunLoopCommonModes);
        ASSERT_TRUE(driver.pressAlertButton("Ok"));
        // A count of zero could also mean that the indicator has not come up at all. The check of
        // mostShown below tells the two apart.
        ASSERT_TRUE(runUntil([&] { return dialog->hudCount() == 0; }));
        RunLoop::main().removeObserver(watch, NSRunLoopCommonModes);
        // Exactly 1 means that the indicator was shown and was not stacked a second time for the
        // same deletion.
        EXPECT_EQ(mostShown, 1u);
        ASSERT_TRUE(waitForList(driver, dialog, before - 1));
        EXPECT_FALSE(fs::exists(folder + "/" + name));
        EXPECT_EQ(dialog->selectedRow(), -1);
        EXPECT_EQ(rowNamed(dialog, name), -1);
        expectPaired(dialog);
        EXPECT_TRUE(alerts().empty());
    }
    EXPECT_TRUE(names(dialog).empty());
    // The hidden file was never listed, so emptying the grid must leave it on disk.
    EXPECT_TRUE(fs::exists(folder + "/.hidden.txt"));
}

TEST_F(CloudDialog, SignedOutADeleteGivesOneErrorAndTheIndicatorGoes) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, std::make_shared<ObjectChooser>());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(selectRow(driver, dialog, "a.csv"));
    // The account goes away after the list is in and a row is selected, so it is the deletion that
    // meets the missing account and not the listing.
    UbiquityContainer::setAccountAvailableForTesting(false);
    driver.settle();

    performSelector(*dialog->dataController(), "remove:");
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    ASSERT_TRUE(runUntil([&] { return dialog->hudCount() == 0 && !alerts().empty(); }));
    // One error is already there. Settling once more gives a second one time to appear, so the
    // count of exactly one below carries weight.
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_NE(alerts()[0].message.find("iCloud is not available."), std::string::npos);
    EXPECT_EQ(dialog->selectedRow(), -1);
    EXPECT_TRUE(fs::exists(folder + "/a.csv"));
    // The list stays as it was.
    EXPECT_EQ(sortedNames(dialog), (std::vector<std::string>{"a.csv", "b.txt"}));
    driver.snap("cloud-dialog-signed-out-ipad.png");
}

TEST_F(CloudDialog, AScreensSaveToTheCloudSaysSoOrGivesOneError) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    int completions = 0;
    host->saveDataToCloud(Bytes{'x', 'y'}, "result.csv", true, {}, [&] { ++completions; });
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    EXPECT_EQ(completions, 1);
    UIAlertView* alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Successfully Saved.");
    EXPECT_EQ(alert->tag(), 1001);
    std::ifstream saved(folder + "/result.csv");
    // The empty braces make the end-of-stream iterator, so the whole file is compared and extra
    // bytes would fail as well.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "xy");
    closeAlerts(driver);

    UbiquityContainer::setAccountAvailableForTesting(false);
    host->saveDataToCloud(Bytes{'z'}, "other.csv", true, {}, [&] { ++completions; });
    ASSERT_TRUE(runUntil([] { return !alerts().empty(); }));
    settle();
    // The completion runs after a failed save too: the counter was 1 after the first save and goes
    // to 2 here.
    EXPECT_EQ(completions, 2);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(host->hudCount(), 0u);
    EXPECT_FALSE(fs::exists(folder + "/other.csv"));
}

TEST_F(CloudDialog, TheGeneralBrowserIsTitledForTheCloudAndPreviewsATappedFile) {
    UIDriver driver("ipad");
    auto browser = showBrowser(driver, SCREEN_GENERAL_CLOUD_FILE_BROWSER_ID);
    ASSERT_TRUE(waitForList(driver, browser, 2));
    EXPECT_EQ(browser->title(), "File Browser [iCloud]");
    EXPECT_EQ(browser->dataController()->className(), "GeneralCloudFileBrowserController");
    EXPECT_EQ(browser->rowViewContoller()->tilesButtons(), 1);
    driver.snap("cloud-general-browser-ipad.png");

    ASSERT_TRUE(tapDisclosure(driver, browser, "b.txt"));
    // The preview comes up some time after the tap. Until then the cast of the top controller
    // gives null and the loop keeps running.
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QuorPreviewController>(navigation->topViewController()) != nullptr; }));
    auto preview = std::dynamic_pointer_cast<QuorPreviewController>(navigation->topViewController());
    ASSERT_TRUE(preview->url());
    // The preview is given the path of the file in the container's own folder, not that of a copy.
    EXPECT_EQ(preview->url()->filePath(), folder + "/b.txt");
    EXPECT_EQ(browser->hudCount(), 0u);
}

}  // namespace
