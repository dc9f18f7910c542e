#pragma once

// A module's screens as data: one row per screen id, holding the fields that screen's record
// sets, and the record built from it. Fields a row leaves empty stay unset on the record
// ("no class", "no bridge call", "no toolbar"). The Windows, TFS, Visual Studio and Access
// factories keep their tables in these rows; what a record takes from the node it is asked
// under stays in the factory's own code.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screens/BridgeScreenData.h"
#include "screens/Parent.h"

class ScreenTable {
public:
    // Field names and meanings as on BridgeScreenData; classes and hooks by name. Every member
    // has a default, so a row names only what it sets.
    struct Row {
        std::string id{};
        std::string title{};
        std::string titleField{};
        std::string dataController{};
        std::string rowView{};
        std::string alternateRowView{};
        bool contentismenu = false;
        bool disclosure = false;
        // Toolbar button ids; none: no toolbar.
        std::vector<std::uint32_t> buttons{};
        std::string brigeType{};
        std::string bridgeMethod{};
        // Column -> id of the ancestor screen whose selected row gives it, in order.
        std::vector<std::pair<std::string, std::string>> bridgeParameters{};
        std::string determinBridgeParameters{};
        std::vector<std::string> keyFields{};
        std::string bridgeEntity{};
        std::string image{};
        std::vector<std::string> childScreens{};
        std::string childscreen{};
        // Empty: the segue the parent node hands on.
        std::string toSegue{};
        std::string determineChildScreen{};
        std::string toolbarMethod{};
        std::string selectMethod{};
        std::string detailViewController{};
    };

    // The shape every module menu shares: its tiles open by their disclosure control, the
    // toolbar holds home alone, and the data controller is the menu one unless the row
    // names another.
    static Row menu(Row row);

    explicit ScreenTable(std::vector<Row> rows);

    // The row of the id; nullptr when the table has none.
    const Row* row(std::string_view screenId) const;

    // A new record for the id: the id, the segue the parent node hands on (none without a
    // parent), then what the id's row sets. An id in no row gets nothing more.
    template <class Record>
    std::shared_ptr<Record> makeScreen(const std::string& screenId, const ParentPtr& parent) const {
        auto screen = std::make_shared<Record>();
        fill(*screen, screenId, parent);
        return screen;
    }

private:
    void fill(BridgeScreenData& screen, const std::string& screenId, const ParentPtr& parent) const;

    std::vector<Row> rows_;
};
