#pragma once

// The Windows and TFS lists walked as a person walks them, against the fake bridge: the
// application's screen registry with the two modules' tables, their data controllers and the
// file viewer's scene, and list screens that stand in for the grid host (ChainGrid: it draws
// rows as lines and reloads when told to). A walk starts under the saved-server list's node,
// opens rows and tiles through the data controllers' own disclosure handling, and reads what
// the fake bridge was sent.

#include <string>
#include <vector>

#include "Controller/TFS/TFSClasses.h"
#include "Controller/TFS/TFSScreenFactory.h"
#include "Controller/Windows/WindowsClasses.h"
#include "Controller/Windows/WindowsScreenFactory.h"
#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Server.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIAlertView.h"
#include "screens/ScreenClasses.h"
#include "screens/ScreenFactory.h"
#include "tests/screens/ScreenTesting.h"

// A list screen that reloads as the grid host does when refreshView is called.
class ChainGrid : public TestGrid {
public:
    std::string className() const override { return "ChainGrid"; }
    void refreshView() override {
        BaseViewController::refreshView();
        ++reloads;
        dataController()->loadData(parent());
    }
    int reloads = 0;
};
using ChainGridPtr = std::shared_ptr<ChainGrid>;

// The two modules' classes, and the application's registry with their screen tables.
inline void installWindowsAndTFS(StelvaneAppDelegate& delegate) {
    registerWindowsClasses();
    registerTFSClasses();
    auto factory = std::make_shared<ScreenFactory>();
    factory->setModuleFactory(APP_WINDOWS, &WindowsScreenFactory::GetScreen);
    factory->setModuleFactory(APP_TFS, &TFSScreenFactory::GetScreen);
    delegate.setScreenRegistry(factory);
}

class ModuleChainTest : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerScreenClasses();
        // The menus' data controller, where the screen framework has none of that name yet.
        if (!NSClassFromString("MetroDataController"))
            registerClass(Class<Object>::of<TableDataController>("MetroDataController"));
        installWindowsAndTFS(*std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate()));
        UIStoryboard::mainStoryboard()->registerScene("MainCollectionViewController", [] { return std::make_shared<ChainGrid>(); });
        registerTFSScenes(*UIStoryboard::mainStoryboard());
        // Pushes, pops and alerts run out at once.
        clock_.emplace();
    }
    void TearDown() override {
        clock_.reset();
        BridgeScreenTest::TearDown();
    }

    // The node of the saved-server list ("SCREEN_WINOWS_SERVER", "SCREEN_TFS_SERVER") with a
    // saved server of that name as its row.
    ParentPtr serversNode(const std::string& serversId, const std::string& name) {
        serversScreen_ = delegate()->GetScreen(serversId, nullptr);
        savedServer_ = Server::Add();
        savedServer_->setName(name);
        auto node = std::make_shared<Parent>();
        node->setScreen(serversScreen_);
        node->setData(Value(savedServer_));
        serversNode_ = node;
        return node;
    }

    // The screen of the id under the node, first on a navigation stack, loaded.
    ChainGridPtr showFirst(UIDriver& driver, const std::string& screenId, const ParentPtr& parent) {
        auto grid = std::make_shared<ChainGrid>();
        grid->setScreen(delegate()->GetScreen(screenId, parent));
        grid->setParent(parent);
        navigation = std::make_shared<UINavigationController>(grid);
        driver.setRoot(navigation);
        driver.settle();
        load(grid);
        return grid;
    }

    // Loads as the grid host does when a screen first appears: a menu's tiles at once, a
    // list's first page from the bridge.
    void load(const ChainGridPtr& grid) {
        if (grid->screen()->contentismenu) {
            grid->data()->loadData(grid->parent());
            grid->afterLoad();
            return;
        }
        EXPECT_TRUE(loadFirstPage(grid)) << grid->screen()->id;
    }

    // The top of the stack, when it is a list screen.
    ChainGridPtr top() const {
        return navigation ? std::dynamic_pointer_cast<ChainGrid>(navigation->topViewController()) : nullptr;
    }

    // Selects the row and opens it as its disclosure does; the screen it opened, loaded (the
    // list itself when nothing opened).
    ChainGridPtr openRow(UIDriver& driver, const ChainGridPtr& grid, std::int64_t row) {
        const std::size_t before = navigation->viewControllers().size();
        grid->selected = row;
        grid->data()->tapOnDisclosure(std::uint64_t(row));
        driver.settle();
        if (navigation->viewControllers().size() == before) return grid;
        ChainGridPtr opened = top();
        if (opened) load(opened);
        return opened;
    }

    // The menu's tile of that text, opened.
    ChainGridPtr openTile(UIDriver& driver, const ChainGridPtr& menu, const std::string& text) {
        const std::vector<std::string> tiles = menu->lines();
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i] == text) return openRow(driver, menu, std::int64_t(i));
        ADD_FAILURE() << "no tile " << text;
        return nullptr;
    }

    // Walks from the root through rows (a number) and tiles (a text), in order.
    ChainGridPtr walk(UIDriver& driver, ChainGridPtr grid, const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            if (!grid) return nullptr;
            const bool row = !step.empty() && step.find_first_not_of("0123456789") == std::string::npos;
            grid = row ? openRow(driver, grid, std::stoll(step)) : openTile(driver, grid, step);
        }
        return grid;
    }

    // Runs a toolbar action by its name ("stop:"), as the button does.
    static void press(const ChainGridPtr& grid, const std::string& action) {
        performSelector(*grid->dataController(), action, Value());
    }

    // The bodies sent to the method, in order.
    std::vector<Value> sent(const std::string& method) {
        std::vector<Value> bodies;
        for (const auto& request : bridge.requests())
            if (request.json["Method"].stringValue() == method) bodies.push_back(request.json);
        return bodies;
    }
    // The parameters of the last call of the method, the token left out.
    Array parametersOf(const std::string& method) {
        const std::vector<Value> bodies = sent(method);
        if (bodies.empty()) return {};
        Array all = bodies.back()["Parameters"].asArray();
        if (!all.empty()) all.erase(all.begin());
        return all;
    }
    // Waits for a call of the method beyond `count` of them.
    bool waitForCall(const std::string& method, std::size_t count = 0) {
        return runUntil([&] { return sent(method).size() > count; });
    }

    // The alert on screen (the first of those waiting), after the main queue has shown it.
    UIAlertView* shownAlert(UIDriver& driver) {
        auto pending = driver.alerts();
        return pending.empty() ? nullptr : pending.front().get();
    }
    // Closes the message alerts in front ("Information", "Error") so the next one can show.
    void closeMessages(UIDriver& driver) {
        for (UIAlertView* alert = shownAlert(driver);
             alert && (alert->title() == LocalizedStrings::Information() || alert->title() == LocalizedStrings::Error());
             alert = shownAlert(driver))
            driver.pressAlertButton(0);
    }
    // The message alerts shown, as "Title: message".
    static std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const MessageAlert& alert : alerts()) texts.push_back(alert.title + ": " + alert.message);
        return texts;
    }

    static Array texts(std::initializer_list<const char*> values) {
        Array array;
        for (const char* value : values) array.emplace_back(value);
        return array;
    }

    std::optional<TestClock> clock_;
    ScreenDataPtr serversScreen_;
    ServerPtr savedServer_;
    ParentPtr serversNode_;
};
