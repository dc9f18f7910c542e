#pragma once

// What the object actions of the five database modules share: the data controller of their
// bridge screens, a TableDataController whose actions fetch or build a SQL text and open it in
// Query Studio, open a result or another screen of the module, or start an agent job. They
// never change a server themselves.
//
// Every value an action reads from the rows selected on the way down is required: a sparse
// row without it stops the action with a message naming the column, so that no later
// parameter moves into its place. A successful reply without the value an action opens with
// says "The bridge returned no result." and opens nothing. A reply that comes back after the
// user left the grid (it is no longer the top of a navigation stack) is dropped rather than
// opening a screen over whatever is shown now.
//
// Subclasses declare their hooks in their action table ("scriptTouched:" ...). Main queue
// only; a pending reply keeps the data controller alive until it has run.

#include <functional>
#include <optional>
#include <string>

#include "bridge/BridgeRequest.h"
#include "bridge/BridgeResponse.h"
#include "screens/BridgeScreenData.h"
#include "screens/TableDataController.h"

class DatabaseBridgeDataController : public TableDataController {
public:
    std::string className() const override { return "DatabaseBridgeDataController"; }

    // A tap on a row only selects it: no module screen opens anything on a tap.
    void tapOnItem(std::uint64_t row) override {}

    // "sp_help [dbo.a]]b]": the text between brackets, with every "]" doubled so that it cannot
    // end the bracket early.
    static std::string bracketed(const std::string& text);
    // The name between backticks, with every backtick doubled.
    static std::string backticked(const std::string& text);

    // Whether an action's reply was read and says Success: a failure, and a reply without what
    // its call needed, was told by the bridge caller.
    static bool succeeded(const BridgeResponsePtr& reply);

protected:
    // The description of the shown screen; nullptr while the screen is not set up.
    std::shared_ptr<BridgeScreenData> shownScreen() const;
    // Whether the shown screen is the one of that id.
    bool isShownScreen(const std::string& screenId) const;

    // The column of the row selected on that screen (this one, or the nearest one above);
    // Nil when there is none.
    Value valueOnScreen(const std::string& screenId, const std::string& column) const;
    // The same, required: std::nullopt after a message naming the column when the row lacks
    // it (or no such row is selected).
    std::optional<Value> requireValue(const std::string& screenId, const std::string& column) const;
    // The text of a required value.
    std::optional<std::string> requireText(const std::string& screenId, const std::string& column) const;
    // The first key field of the shown screen in the selected row, required.
    std::optional<Value> requireKey() const;

    // A handler for a bridge call started by an action: it runs `received` with a reply that
    // succeeded, while the grid is still shown (`needsGrid`). A failed reply was told to the
    // user by the bridge caller; nothing else happens then.
    BridgeResponseHandler whenSucceeded(std::function<void(const BridgeResponsePtr&)> received,
                                                bool needsGrid = true);
    // Whether the grid is still the screen the user sees at the top of its navigation stack.
    bool isGridShown() const;


    // Hands the text to Query Studio: it becomes extraData, then the grid performs "QUERY_STUDIO".
    void openQueryStudio(const Value& text);
    // The same with the text of a reply to a call that needed it (ScriptAnswer::need()).
    void openScript(const BridgeResponsePtr& reply);
    // Opens another screen of the module from the grid: the description's child becomes the id
    // for the one segue, and comes back afterwards.
    void openScreen(const std::string& screenId, const std::string& segue);
    // The segue of the grid's own node (the segue that follows on this chain).
    std::string nodeSegue() const;

    // "Script" of the module's database service, as MySQL, Oracle and DB2 call it: [key,
    // owner, entity]; the reply's column becomes the studio's text.
    void scriptObject(const std::string& databaseType, const Value& key, const Value& owner, const std::string& entity,
                      const std::string& resultColumnName);
    // "Script" with those parameters: it needs a text in that column of the result's first row
    // ("The bridge returned no result." without one), which opens in the studio.
    void sendScript(const std::string& databaseType, MutableArray parameters, const std::string& resultColumnName);

    // The table designer, for adding or editing a table: only on the module's tables screen.
    void showTableAddEditScreen(const std::string& tablesScreen, const std::string& designerScreen,
                                const std::string& segue);
};
