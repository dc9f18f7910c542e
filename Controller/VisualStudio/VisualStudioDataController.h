#pragma once

// The saved Visual Studio machines (servers of type 8): tiles or columns, added, edited,
// searched and checked before they are saved. Opening one logs on at the machine's own
// bridge, which from then on takes every call of the application, and goes on to the
// workspace. Main queue only.

#include <string>
#include <vector>

#include "foundation/Server.h"
#include "screens/ServerDataController.h"

class VisualStudioDataController : public ServerDataController {
public:
    static constexpr std::int64_t serverType = 8;
    static constexpr std::int64_t defaultPort = 12300;

    std::string className() const override { return "VisualStudioDataController"; }

    // Every saved machine, read afresh.
    void loadData(const ParentPtr& parent) override;
    // The machine's name beside the image "tfs".
    MenuGridDataPtr getMenuGridData(std::uint64_t row) override;
    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    Array columnValues(std::uint64_t row) override;

    // A new machine (empty texts, port 12300) in the screen's form.
    void addRow() override;
    // A machine without an SSL value gets NO.
    void beforeEdit(const Value& row) override;
    // Every failing rule's message in one Information alert, nothing saved; otherwise saves.
    bool saveRow(const Value& row) override;
    // What is wrong with the machine, in the order the user reads it; empty when nothing is.
    // Another machine of exactly the same name is a duplicate, whether adding or editing.
    static std::vector<std::string> validationMessages(const Server& server);

    // "InitBridgeServer" and "GetToken" at the machine's bridge; the workspace follows when
    // both succeed.
    void getToken(const Value& row) override;
};
