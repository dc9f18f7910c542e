// The file dialog over the documents folder: what a level lists and how it looks in each
// mode, choosing a file or a typed name (and refusing names that would leave the folder),
// folders carried down with the typed name, the name search, making and removing folders,
// file-system errors, and how the dialog closes for each kind of delegate.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileManager.h"
#include "screens/BridgeScreenFactory.h"
#include "toolkit/QuorPreviewController.h"
#include "tests/screens/FileBrowserTesting.h"

namespace {

namespace fs = std::filesystem;

// A folder whose entries cannot be removed while this lives: read-only for a plain user, and
// immutable for root (whom permissions do not stop). Undone at the end, so the home can go.
class UnremovableContent {
public:
    explicit UnremovableContent(const std::string& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            active_ = true;
            return;
        }
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0) return;
        int flags = 0;
        if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            active_ = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(descriptor);
    }
    ~UnremovableContent() {
        if (!active_) return;
        if (::geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_all);
            return;
        }
        const int descriptor = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        if (descriptor >= 0) ::close(descriptor);
    }
    // False where the file system cannot make it so.
    bool active() const { return active_; }

private:
    std::string folder_;
    bool active_ = false;
};

// Says it loads on its own, so a level must not redraw before its rows come back.
class AsyncFiles : public FileBrowserDataController {
public:
    std::string className() const override { return "AsyncFiles"; }
    bool isAsyncLoad() const override { return true; }
};

class FileDialog : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        documents = FileManager::documentsDirectory();
        fs::create_directories(documents + "/Reports/2025");
        write("Reports/q1.csv", "a,b\n");
        write("notes.txt", "notes");
        write(".hidden", "");
        write("café menu.pdf", "%PDF-1.4");
    }
    void write(const std::string& relative, const std::string& text) { std::ofstream(documents + "/" + relative) << text; }

    // A first level of the local dialog with that data controller, alone on a navigation stack.
    FileBrowserViewControllerPtr showLevel(UIDriver& driver, const std::string& dataController) {
        auto level = std::make_shared<FileBrowserViewController>();
        ScreenDataPtr screen = BridgeScreenFactory::GetScreen(SCREEN_FILE_BROWSER, nullptr);
        screen->dataController = Class<BaseDataController>::named(dataController);
        level->setScreen(screen);
        navigation = std::make_shared<UINavigationController>(level);
        driver.setRoot(navigation);
        driver.settle();
        return level;
    }

    // The host launches the local dialog.
    template <class Host>
    FileBrowserViewControllerPtr launch(UIDriver& driver, Host& host, bool save, std::weak_ptr<FileBrowserProtocol> chooser,
                                        const std::string& name = "query.sql", const std::string& title = "") {
        host.showLocalFileBrowser(save, name, "sql", "", title, std::move(chooser));
        driver.settle();
        return shownDialog(host);
    }

    std::string documents;
};

TEST_F(FileDialog, TheFirstLevelListsTheDocumentsFolderItselfHiddenEntriesIncluded) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, false, chooser);
    ASSERT_TRUE(dialog);

    std::vector<std::string> listed = names(dialog);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{".hidden", "Reports", "café menu.pdf", "notes.txt"}));
    // Folders and files by their images.
    EXPECT_EQ(dialog->getMenuGridData(std::uint64_t(rowNamed(dialog, "Reports")))->Image, "adbuiltin");
    EXPECT_EQ(dialog->getMenuGridData(std::uint64_t(rowNamed(dialog, "notes.txt")))->Image, "workitems");
    EXPECT_EQ(dialog->getMenuGridData(0)->Data.asObjectOf<FileInfo>()->fullName(), documents + "/" + names(dialog)[0]);
    // Open mode: no name row, the grid right under the search bar, titled by the mode.
    EXPECT_EQ(dialog->title(), "Open");
    EXPECT_TRUE(dialog->saveContainer()->isHidden());
    EXPECT_EQ(dialog->gridCollectionView()->frame().origin.y, 44);
    driver.snap("file-dialog-open-ipad.png");

    // An empty documents folder is an empty grid.
    fs::remove_all(documents);
    fs::create_directories(documents);
    dialog->refreshView();
    EXPECT_TRUE(names(dialog).empty());
}

TEST_F(FileDialog, SaveModeShowsTheNameRowAboveTheGridOnEachDevice) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto host = showHost(driver);
        auto chooser = std::make_shared<ObjectChooser>();
        auto dialog = launch(driver, *host, true, chooser, "query.sql", "Save Query");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Save Query");
        EXPECT_FALSE(dialog->saveContainer()->isHidden());
        EXPECT_EQ(dialog->saveContainer()->backgroundColor(), delegate()->currentStyle()->toolbarColor());
        EXPECT_EQ(dialog->labelFileName()->textColor(), delegate()->currentStyle()->titleColor());
        EXPECT_EQ(dialog->fileName()->text(), "query.sql");
        const CGRect bounds = dialog->view()->bounds();
        EXPECT_EQ(dialog->gridCollectionView()->frame(), CGRectMake(0, 90, bounds.size.width, bounds.size.height - 95));
        // The name row lies between the search bar and the grid, its button inside the view.
        const CGRect button = dialog->buttonSave()->convertRectToView(dialog->buttonSave()->bounds(), dialog->view());
        EXPECT_GE(button.origin.y, 44);
        EXPECT_LE(button.origin.y + button.size.height, 90);
        EXPECT_LE(button.origin.x + button.size.width, bounds.size.width);
        driver.snap(std::string("file-dialog-save-") + device + ".png");
    }
}

TEST_F(FileDialog, SaveAtTheFirstLevelNamesAFileInTheDocumentsFolder) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, true, chooser);
    typeName(driver, dialog, "report.sql");
    ASSERT_TRUE(driver.tapView(dialog->buttonSave()));
    driver.settle();

    ASSERT_EQ(chooser->log.files.size(), 1u);
    const FileInfoPtr& file = chooser->log.files[0];
    EXPECT_EQ(file->name(), "report.sql");
    EXPECT_EQ(file->fullName(), documents + "/report.sql");
    EXPECT_FALSE(file->isDir());
    ASSERT_TRUE(file->parent());
    EXPECT_EQ(file->parent()->fullName(), documents);
    EXPECT_EQ(chooser->log.saveModes, std::vector<bool>{true});
    EXPECT_EQ(chooser->log.types, std::vector<std::string>{"sql"});
    EXPECT_TRUE(alerts().empty());
}

TEST_F(FileDialog, ANameThatWouldLeaveTheFolderIsRefusedAndTheDelegateHearsNothing) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, true, chooser);
    for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                                   std::string("a/b"), std::string("/etc/passwd"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        MessageHelper::recorder().clear();
        dialog->fileName()->setText(name);
        dialog->saveButtonTouch();
        driver.settle();
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Invalid File Name.");
        EXPECT_EQ(alerts()[0].title, "Information");
    }
    EXPECT_TRUE(chooser->log.files.empty());
    EXPECT_EQ(shownDialog(*host), dialog);
}

TEST_F(FileDialog, AFolderInSaveModeOpensALevelCarryingTheTypedName) {
    UIDriver driver("iphone");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, true, chooser);
    typeName(driver, dialog, "typed.sql");
    ASSERT_TRUE(tapDisclosure(driver, dialog, "Reports"));

    auto level = topLevel(dialog);
    ASSERT_TRUE(level);
    ASSERT_NE(level, dialog);
    EXPECT_EQ(level->title(), "Reports");
    EXPECT_TRUE(level->saveDialog());
    EXPECT_EQ(level->fileBrowserDelegate(), chooser);
    EXPECT_EQ(level->fileName()->text(), "typed.sql");
    std::vector<std::string> listed = names(level);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"2025", "q1.csv"}));
    // The local tree does not carry the caller's type down.
    EXPECT_EQ(level->type(), "");

    // Save there: the name in that folder.
    level->saveButtonTouch();
    driver.settle();
    ASSERT_EQ(chooser->log.files.size(), 1u);
    EXPECT_EQ(chooser->log.files[0]->fullName(), documents + "/Reports/typed.sql");

    // One more level down, and the way back is the navigation's own.
    ASSERT_TRUE(tapDisclosure(driver, level, "2025"));
    EXPECT_EQ(topLevel(dialog)->title(), "2025");
    EXPECT_TRUE(driver.back());
    driver.settle();
    EXPECT_EQ(topLevel(dialog), level);
}

TEST_F(FileDialog, AFileTappedIsChosenWhateverTheFieldHolds) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, true, chooser);
    typeName(driver, dialog, "other.sql");
    ASSERT_TRUE(tapDisclosure(driver, dialog, "notes.txt"));
    ASSERT_EQ(chooser->log.files.size(), 1u);
    EXPECT_EQ(chooser->log.files[0]->name(), "notes.txt");
    EXPECT_EQ(chooser->log.files[0]->fullName(), documents + "/notes.txt");

    // A tap elsewhere on a row only selects it.
    ASSERT_TRUE(selectRow(driver, dialog, "Reports"));
    EXPECT_EQ(chooser->log.files.size(), 1u);
    EXPECT_EQ(topLevel(dialog), dialog);
}

TEST_F(FileDialog, TheSearchMatchesNamesWithoutCaseOrAccents) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    struct Case {
        std::string text;
        std::vector<std::string> kept;
    };
    for (const Case& c : {Case{"TXT", {"notes.txt"}}, Case{"CAFE", {"café menu.pdf"}}, Case{"É M", {"café menu.pdf"}},
                          Case{"rep", {"Reports"}}, Case{"nothing", {}}}) {
        SCOPED_TRACE(c.text);
        dialog->dataController()->searchData(c.text);
        EXPECT_EQ(names(dialog), c.kept);
    }
    dialog->dataController()->searchData("");
    EXPECT_EQ(names(dialog).size(), 4u);
}

TEST_F(FileDialog, TheFolderFormMakesAFolderOnceAndTheListReloadsWithoutSelection) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    ASSERT_TRUE(selectRow(driver, dialog, "notes.txt"));
    auto data = dialog->dataController();
    performSelector(*data, "add:");
    driver.settle();
    auto form = openedForm(dialog);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->edited);
    EXPECT_EQ(form->edited->name(), "");
    EXPECT_EQ(form->edited->parent()->fullName(), documents);

    struct Case {
        std::string name;
        std::string message;
    };
    for (const Case& c : {Case{"", "Invalid Directory."}, Case{"a/b", "Invalid Directory."}, Case{"..", "Invalid Directory."},
                          Case{"Reports", "Folder already exists."}}) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        form->save(c.name);
        driver.settle();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(form->saves, 0);
    }
    EXPECT_FALSE(fs::exists(documents + "/a"));

    MessageHelper::recorder().clear();
    form->save("Archive");
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Folder Created."});
    EXPECT_TRUE(fs::is_directory(documents + "/Archive"));
    EXPECT_EQ(form->saves, 1);
    EXPECT_NE(rowNamed(dialog, "Archive"), -1);
    EXPECT_EQ(dialog->selectedRow(), -1);
    EXPECT_EQ(data->lastClickedButton(), 0u);
}

TEST_F(FileDialog, RemovingAsksThenTakesTheFolderWithItsContentOrSaysWhyNot) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    ASSERT_TRUE(selectRow(driver, dialog, "Reports"));
    auto data = dialog->dataController();

    // Cancel keeps it.
    performSelector(*data, "remove:");
    UIAlertView* question = driver.alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Confirmation");
    EXPECT_EQ(question->message(), "Delete the folder Reports and everything in it?");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    driver.settle();
    EXPECT_TRUE(fs::exists(documents + "/Reports/q1.csv"));

    // The file system refuses: one error, and the list as it was.
    {
        UnremovableContent guard(documents + "/Reports");
        if (guard.active()) {
            performSelector(*data, "remove:");
            ASSERT_TRUE(driver.pressAlertButton("Ok"));
            driver.settle();
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].title, "Error");
            EXPECT_FALSE(alerts()[0].message.empty());
            EXPECT_NE(rowNamed(dialog, "Reports"), -1);
            EXPECT_EQ(names(dialog).size(), 4u);
            closeAlerts(driver);
            MessageHelper::recorder().clear();
        }
    }

    performSelector(*data, "remove:");
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    driver.settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(fs::exists(documents + "/Reports"));
    EXPECT_EQ(rowNamed(dialog, "Reports"), -1);
    EXPECT_EQ(names(dialog).size(), 3u);
    EXPECT_EQ(dialog->selectedRow(), -1);
}

TEST_F(FileDialog, FileSystemErrorsAreOneErrorAlertAndTheListAndFormStay) {
    UIDriver driver("iphone");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    ASSERT_TRUE(tapDisclosure(driver, dialog, "Reports"));
    auto level = topLevel(dialog);
    ASSERT_EQ(names(level).size(), 2u);

    // The folder on screen went away: the listing fails, the rows stay.
    fs::remove_all(documents + "/Reports");
    MessageHelper::recorder().clear();
    level->refreshView();
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_FALSE(alerts()[0].message.empty());
    EXPECT_EQ(names(level).size(), 2u);

    // A folder made in it fails too; the form stays open.
    level->dataController()->setLastClickedButton(1);
    level->dataController()->addRow();
    driver.settle();
    auto form = openedForm(level);
    ASSERT_TRUE(form);
    MessageHelper::recorder().clear();
    form->save("Inside");
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(form->saves, 0);
    EXPECT_EQ(navigation->topViewController(), form);
}

// How a chosen file closes the dialog, for each kind of delegate, pushed (a phone) or in a
// popup (a pad); the delegate hears of the file in every case.
TEST_F(FileDialog, TheDialogClosesByItsDelegatesKind) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        const bool pad = std::string(device) == "ipad";
        {
            // A screen: popped back to, or its popup closed.
            UIDriver driver(device);
            auto host = showHost(driver);
            auto dialog = launch(driver, *host, false, host);
            ASSERT_TRUE(tapDisclosure(driver, dialog, "Reports"));
            ASSERT_TRUE(tapDisclosure(driver, topLevel(dialog), "q1.csv"));
            EXPECT_EQ(host->log.files.size(), 1u);
            EXPECT_EQ(navigation->topViewController(), host);
            EXPECT_FALSE(host->simplepopupController());
        }
        {
            // A data controller: the same for its screen.
            UIDriver driver(device);
            auto host = showHost<MainCollectionViewController>(driver, "ChoosingTiles");
            auto tiles = std::dynamic_pointer_cast<ChoosingTiles>(host->dataController());
            auto dialog = launch(driver, *host, false, tiles);
            ASSERT_TRUE(tapDisclosure(driver, dialog, "notes.txt"));
            EXPECT_EQ(tiles->log.files.size(), 1u);
            EXPECT_EQ(navigation->topViewController(), host);
            EXPECT_FALSE(host->simplepopupController());
        }
        for (auto hooks : {ObjectChooser::Hooks::WithSender, ObjectChooser::Hooks::WithoutSender, ObjectChooser::Hooks::None}) {
            // Any other object closes it itself, or not at all.
            UIDriver driver(device);
            auto host = showHost(driver);
            auto chooser = std::make_shared<ObjectChooser>(hooks);
            auto dialog = launch(driver, *host, false, chooser);
            ASSERT_TRUE(tapDisclosure(driver, dialog, "notes.txt"));
            EXPECT_EQ(chooser->log.files.size(), 1u);
            EXPECT_EQ(chooser->log.dismissedWithSender, hooks == ObjectChooser::Hooks::WithSender ? 1 : 0);
            EXPECT_EQ(chooser->log.dismissed, hooks == ObjectChooser::Hooks::WithoutSender ? 1 : 0);
            // Nobody closed it: it stays where it was.
            EXPECT_EQ(shownDialog(*host), dialog);
            if (!pad) {
                EXPECT_EQ(navigation->topViewController(), dialog);
            }
        }
    }
}

}  // namespace

namespace {

// The general browser, opened from the settings like any other screen: its entries come in
// the file system's order, so the last row says nothing of what was added.
TEST_F(FileDialog, TheGeneralBrowserSelectsNothingAfterAnAddAndItsDeleteQuestionNamesTheEntry) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        fs::remove_all(documents + "/Archive");
        UIDriver driver(device);
        auto browser = showBrowser(driver, SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID);
        auto data = browser->dataController();
        ASSERT_TRUE(selectRow(driver, browser, "notes.txt"));
        performSelector(*data, "add:");
        driver.settle();
        auto form = openedForm(browser);
        ASSERT_TRUE(form);
        form->save("Archive");
        driver.settle();
        closeAlerts(driver);
        ASSERT_NE(rowNamed(browser, "Archive"), -1);
        EXPECT_EQ(browser->selectedRow(), -1);

        // With nothing selected Delete asks nothing and removes nothing.
        MessageHelper::recorder().clear();
        performSelector(*data, "remove:");
        driver.settle();
        EXPECT_EQ(messages(), std::vector<std::string>{"Please select a Row."});
        closeAlerts(driver);

        // The question names the entry, and says when it is a folder.
        struct Case {
            std::string name;
            std::string question;
        };
        for (const Case& c : {Case{"notes.txt", "Delete notes.txt?"}, Case{"Archive", "Delete the folder Archive and everything in it?"},
                              Case{"café menu.pdf", "Delete café menu.pdf?"}}) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(selectRow(driver, browser, c.name));
            performSelector(*data, "remove:");
            UIAlertView* question = driver.alert();
            ASSERT_TRUE(question);
            EXPECT_EQ(question->message(), c.question);
            ASSERT_TRUE(driver.pressAlertButton("Cancel"));
            driver.settle();
        }
        for (const char* name : {"notes.txt", "Archive", "café menu.pdf", "Reports/q1.csv", ".hidden"})
            EXPECT_TRUE(fs::exists(documents + "/" + name)) << name;
    }
}

// The level's argument-less reload: only when marked, and a redraw at once unless the screen
// shows the search button, where only an add, an edit or a remove redraws.
TEST_F(FileDialog, TheArgumentlessReloadRedrawsAfterEditingOrOnScreensWithoutSearch) {
    registerClass(Class<Object>::of<AsyncFiles>("AsyncFiles"));
    struct Case {
        const char* dataController;
        bool searchButton;
        std::uint64_t button;
        bool redraws;
    };
    const Case cases[] = {
        {"FileBrowserDataController", false, 0, true}, {"FileBrowserDataController", false, 4, true},
        {"FileBrowserDataController", true, 0, false}, {"FileBrowserDataController", true, 35, false},
        {"FileBrowserDataController", true, 1, true},  {"FileBrowserDataController", true, 2, true},
        {"FileBrowserDataController", true, 3, true},  {"AsyncFiles", false, 1, false},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataController << " search " << c.searchButton << " button " << c.button);
        UIDriver driver("ipad");
        auto level = showLevel(driver, c.dataController);
        auto data = level->dataController();
        if (c.searchButton) level->screen()->buttonBits->setBit(ScreenSearchButton);
        else level->screen()->buttonBits->resetBit(ScreenSearchButton);
        write("new" + std::to_string(made++) + ".txt", "");
        const std::size_t listed = data->count();
        const std::int64_t drawn = level->gridCollectionView()->numberOfItemsInSection(0);
        data->setLastClickedButton(c.button);

        // Not marked: nothing loads.
        level->setRefresh(false);
        level->localLoadData();
        EXPECT_EQ(data->count(), listed);

        level->setRefresh(true);
        level->localLoadData();
        driver.settle();
        EXPECT_EQ(data->count(), listed + 1);
        EXPECT_EQ(level->refresh(), !c.redraws);
        EXPECT_EQ(data->lastClickedButton(), c.redraws ? 0u : c.button);
        EXPECT_EQ(level->gridCollectionView()->numberOfItemsInSection(0), c.redraws ? drawn + 1 : drawn);
    }
}

// The general browser, opened from the settings like any other screen.
TEST_F(FileDialog, TheGeneralBrowserPreviewsFilesAndOpensFoldersAsBrowsers) {
    UIDriver driver("ipad");
    auto browser = showBrowser(driver, SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID);
    EXPECT_EQ(names(browser).size(), 4u);
    // Editing mode offers each tile's delete button.
    EXPECT_EQ(browser->rowViewContoller()->tilesButtons(), 1);

    ASSERT_TRUE(tapDisclosure(driver, browser, "café menu.pdf"));
    auto preview = std::dynamic_pointer_cast<QuorPreviewController>(navigation->topViewController());
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->url());
    EXPECT_EQ(preview->url()->filePath(), documents + "/café menu.pdf");
    ASSERT_TRUE(driver.back());
    driver.settle();

    ASSERT_TRUE(tapDisclosure(driver, browser, "Reports"));
    auto level = std::dynamic_pointer_cast<FileBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->screen()->id, SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID);
    EXPECT_EQ(level->title(), "Reports");
    EXPECT_FALSE(level->saveDialog());
    EXPECT_FALSE(level->fileBrowserDelegate());
    EXPECT_TRUE(level->saveContainer()->isHidden());
    ASSERT_TRUE(tapDisclosure(driver, level, "2025"));
    EXPECT_EQ(navigation->topViewController()->title(), "2025");
}

}  // namespace
