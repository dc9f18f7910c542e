#pragma once

// The first screen's data controller: the bridges saved on the device, as tiles or columns,
// added, edited, deleted and searched; opening one logs on to it and goes on to the product
// tiles. Its toolbar also carries the help menu (quick start, user guide) and the settings
// menu (preferences, the documents folder), and it can store the maker's demonstration bridge
// and servers. Main queue only.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Bridge.h"
#include "screens/MenuItem.h"
#include "screens/ServerDataController.h"

class BridgeDataController : public ServerDataController {
public:
    static constexpr const char* quickStartPage = "Products/Stelvane/QuickStart.aspx";
    static constexpr const char* demoServersPath = "api/link/DemoServers";

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "BridgeDataController"; }

    // ----- Rows -----

    // Every saved bridge, read afresh.
    void loadData(const ParentPtr& parent) override;
    // The bridge's server beside the image "bridge".
    MenuGridDataPtr getMenuGridData(std::uint64_t row) override;
    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    // A value missing from a new bridge is an empty cell.
    Array columnValues(std::uint64_t row) override;
    // Bridges whose server contains the text, case and accents aside.
    void searchData(const std::string& text) override;

    // ----- Editing -----

    // A new bridge (next id, port 12345, time-out 15, empty texts) in the screen's form.
    void addRow() override;
    // A bridge without an SSL value gets NO.
    void beforeEdit(const Value& row) override;
    bool deleteRow() override;
    // Every failing rule's message in one Information alert, nothing saved; otherwise saves.
    bool saveRow(const Value& row) override;
    // What is wrong with the bridge, in the order the user reads it; empty when nothing is.
    static std::vector<std::string> validationMessages(const Bridge& bridge);

    // ----- Log-on -----

    // Logs on to the row's bridge, the grid showing the busy indicator; the product tiles
    // follow when the bridge accepts.
    void getToken(const Value& row) override;

    // ----- Help and settings -----

    void helpTouched(const Value& sender);
    void settingsTouched(const Value& sender);
    void videoTouched(const Value& sender);
    void quickstartTouched(const Value& sender);
    // The page in the in-app web browser, pushed over the list.
    void showUrl(const std::string& address, const std::string& title);
    // The user guide in the file preview.
    void showLocalHelp();
    // The video in a popover, a moment after the menu closed.
    void showVideo(const std::string& address);
    void showpopupAfterDely(const std::string& address);
    std::vector<MenuItemPtr> helpMenu();
    std::vector<MenuItemPtr> settingsMenu();
    // The downloaded help videos; the built-in ones when none came.
    std::vector<MenuItemPtr> linkVideos();
    std::vector<MenuItemPtr> defaultVideos();

    // ----- Demonstration servers -----

    // Fetches the maker's demonstration list and stores it.
    void setupDemoServers();
    // The first entry is a bridge, every other one a server; each updates the stored record of
    // the same bridge server, or of the same name within its server type, or makes a new one.
    // Entries that are not dictionaries, servers without "type" or "name" and a bridge without
    // "server" are skipped.
    void SaveDemoServers(const Value& list);

private:
    BridgePtr selectedBridge() const;
    std::shared_ptr<BridgeDataController> bridgeSelf();
    MenuItemPtr menuItem(const std::string& text, std::function<void(BridgeDataController&)> action);
    static bool saveDemoBridge(Dictionary entry);
    static bool saveDemoServer(Dictionary entry);
};
