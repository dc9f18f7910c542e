#pragma once

// File dialogs under test: the real dialog scene and data controllers, a stand-in for the
// folder form that saves when told, delegates of every kind the dialog closes differently
// (a screen, a data controller, an object with either dismiss hook or none), and a host grid
// that launches the dialogs.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/UINavigationController.h"
#include "screens/BridgeScreenFactory.h"
#include "screens/DetailForm.h"
#include "screens/FileBrowserProtocol.h"
#include "screens/FileBrowserViewController.h"
#include "tests/screens/GridTesting.h"

// What a delegate heard: the files chosen, with the dialog's mode and type, and the dismiss
// hooks called.
struct ChoiceLog {
    std::vector<FileInfoPtr> files;
    std::vector<bool> saveModes;
    std::vector<std::string> types;
    int dismissedWithSender = 0;
    int dismissed = 0;

    void chosen(const FileInfoPtr& file, FileBrowserDialog& sender) {
        files.push_back(file);
        saveModes.push_back(sender.saveDialog());
        types.push_back(sender.type());
    }
};

// A delegate that is neither a screen nor a data controller; which dismiss hooks it has is
// chosen when it is made.
class ObjectChooser : public FileBrowserProtocol {
public:
    enum class Hooks { None, WithSender, WithoutSender };
    explicit ObjectChooser(Hooks hooks = Hooks::None) : hooks_(hooks) {}

    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override { log.chosen(file, sender); }
    bool dismissFileBrowserPopup(FileBrowserDialog&) override {
        if (hooks_ != Hooks::WithSender) return false;
        ++log.dismissedWithSender;
        return true;
    }
    bool dismissFileBrowserPopup() override {
        if (hooks_ != Hooks::WithoutSender) return false;
        ++log.dismissed;
        return true;
    }

    ChoiceLog log;

private:
    Hooks hooks_;
};

// The host grid as a delegate (a screen controller).
class ChoosingGrid : public MainCollectionViewController, public FileBrowserProtocol {
public:
    std::string className() const override { return "ChoosingGrid"; }
    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override { log.chosen(file, sender); }
    ChoiceLog log;
};

// The host grid's data controller as a delegate.
class ChoosingTiles : public TileData, public FileBrowserProtocol {
public:
    std::string className() const override { return "ChoosingTiles"; }
    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override { log.chosen(file, sender); }
    ChoiceLog log;
};

// Stands in for the folder form: keeps the FileInfo it edits, hands it to the data controller
// with the name a test gives, and on afterSave closes as the form does and marks its screen
// for reloading.
class FolderForm : public BaseViewController, public DetailForm {
public:
    std::string className() const override { return "FolderForm"; }
    void initProperties() override {}
    void createForm(const std::optional<std::string>& title) override { builtTitle = title; }
    void loadData(const Value& row) override { edited = row.asObjectOf<FileInfo>(); }
    CGSize popupContentSize() const override { return {500, 300}; }
    void afterSave() override {
        ++saves;
        auto screen = std::dynamic_pointer_cast<BaseViewController>(callingViewController());
        if (!screen) return;
        if (navigationController() && navigationController()->topViewController().get() == this)
            navigationController()->popViewControllerAnimated(false);
        else
            screen->dismissPopup();
        screen->refreshView();
    }
    // The form's Save with that name typed.
    void save(const std::string& name) {
        edited->setName(name);
        auto screen = std::dynamic_pointer_cast<BaseViewController>(callingViewController());
        screen->dataController()->saveRow(Value(edited), std::dynamic_pointer_cast<DetailForm>(self()));
    }

    std::optional<std::string> builtTitle;
    FileInfoPtr edited;
    int saves = 0;
};

class FileBrowserTest : public GridScreenTest {
protected:
    // Fades, popups and highlights run out as soon as the screens settle.
    TestClock clock;

    void SetUp() override {
        GridScreenTest::SetUp();
        registerClass(Class<Object>::of<FolderForm>("DirectoryDetailViewController"));
        registerClass(Class<Object>::of<ChoosingTiles>("ChoosingTiles"));
        delegate()->setVisibleViewControllerSource([this] { return navigation ? navigation->visibleViewController() : nullptr; });
    }
    void TearDown() override {
        delegate()->setVisibleViewControllerSource(nullptr);
        GridScreenTest::TearDown();
    }

    // A host grid of tiles at the root of a navigation controller on the window.
    template <class Grid = ChoosingGrid>
    std::shared_ptr<Grid> showHost(UIDriver& driver, const std::string& dataController = "TileData") {
        auto host = std::make_shared<Grid>();
        auto screen = tileScreen();
        screen->dataController = Class<BaseDataController>::named(dataController);
        host->setScreen(screen);
        navigation = std::make_shared<UINavigationController>(host);
        driver.setRoot(navigation);
        driver.settle();
        return host;
    }
    // A browser screen of the registry at the root of a navigation controller on the window.
    MainCollectionViewControllerPtr showBrowser(UIDriver& driver, const char* screenId) {
        auto browser = std::make_shared<MainCollectionViewController>();
        browser->setScreen(BridgeScreenFactory::GetScreen(screenId, nullptr));
        navigation = std::make_shared<UINavigationController>(browser);
        driver.setRoot(navigation);
        driver.settle();
        return browser;
    }
    // The dialog a launcher showed: pushed on a phone, at the root of a popup on a pad.
    static FileBrowserViewControllerPtr shownDialog(BaseViewController& host) {
        if (auto popup = host.simplepopupController()) {
            auto* wrapper = dynamic_cast<UINavigationController*>(popup->viewController());
            return wrapper ? std::dynamic_pointer_cast<FileBrowserViewController>(wrapper->topViewController()) : nullptr;
        }
        UINavigationController* own = host.navigationController();
        return own ? std::dynamic_pointer_cast<FileBrowserViewController>(own->topViewController()) : nullptr;
    }
    // The level on top of the dialog's navigation stack.
    static FileBrowserViewControllerPtr topLevel(const FileBrowserViewControllerPtr& dialog) {
        UINavigationController* own = dialog->navigationController();
        return own ? std::dynamic_pointer_cast<FileBrowserViewController>(own->topViewController()) : nullptr;
    }
    // The names the level shows, in order.
    static std::vector<std::string> names(const MainCollectionViewControllerPtr& level) {
        std::vector<std::string> shown;
        const BaseDataControllerPtr& data = level->dataController();
        for (std::uint64_t i = 0; i < data->count(); ++i)
            if (auto tile = level->getMenuGridData(i)) shown.push_back(tile->Menu);
        return shown;
    }
    // The row showing that name; -1 when none does.
    static std::int64_t rowNamed(const MainCollectionViewControllerPtr& level, const std::string& name) {
        const std::vector<std::string> shown = names(level);
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == name) return std::int64_t(i);
        return -1;
    }
    // The level's bridge calls answered: the busy indicator is gone.
    static void waitForCalls(UIDriver& driver, const MainCollectionViewControllerPtr& level) {
        EXPECT_TRUE(runUntil([&] { return level->hudCount() == 0; })) << "the busy indicator stayed";
        driver.settle();
    }
    // Closes the alerts on screen, as the user reads them.
    static void closeAlerts(UIDriver& driver) {
        for (int guard = 0; guard < 10 && driver.alert(); ++guard) {
            driver.pressAlertButton(0);
            driver.settle();
        }
    }
    // Taps the disclosure control of the row showing that name.
    static bool tapDisclosure(UIDriver& driver, const MainCollectionViewControllerPtr& level, const std::string& name) {
        waitForCalls(driver, level);
        closeAlerts(driver);
        const std::int64_t row = rowNamed(level, name);
        if (row < 0) return false;
        UIView* cell = content(level, row);
        UIView* disclosure = cell ? cell->viewWithTag(2000) : nullptr;
        if (!disclosure || !driver.tapView(disclosure)) return false;
        driver.settle();
        return true;
    }
    // Taps the row's text, which selects it.
    static bool selectRow(UIDriver& driver, const MainCollectionViewControllerPtr& level, const std::string& name) {
        waitForCalls(driver, level);
        closeAlerts(driver);
        const std::int64_t row = rowNamed(level, name);
        UIView* cell = row < 0 ? nullptr : content(level, row);
        UIView* text = cell ? cell->viewWithTag(3000) : nullptr;
        if (!text || !driver.tapView(text)) return false;
        driver.settle();
        return level->selectedRow() == row;
    }
    // Replaces the name field's text as the user would.
    static void typeName(UIDriver& driver, const FileBrowserViewControllerPtr& level, const std::string& text) {
        driver.tapView(level->fileName());
        level->fileName()->setText("");
        driver.type(text);
        driver.settle();
    }
    // The folder form opened last on the level, once it is built (on a global queue) and shown.
    static std::shared_ptr<FolderForm> openedForm(const MainCollectionViewControllerPtr& level) {
        auto form = [&] { return std::dynamic_pointer_cast<FolderForm>(level->dataController()->lastDetailViewController()); };
        EXPECT_TRUE(runUntil([&] { return form() != nullptr; })) << "the folder form never opened";
        return form();
    }
    static std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const MessageAlert& alert : alerts()) texts.push_back(alert.message);
        return texts;
    }
};
