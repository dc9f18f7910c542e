#pragma once

// The data controller of a table designer: the column list of the table being laid out (the
// bridge's column reply, fetched once and then edited in place), the server's data types, the
// column actions (add, edit, remove; the remove touches only the list) and the script, which
// sends the list to the bridge and opens the answer in Query Studio. The module's TableDesign
// row says which cells, services and screens it uses; the SQL Server, MySQL and Oracle data
// controllers are this class over their row. The designer screen hands it its header when it
// makes it.
//
// Main queue only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/TableDesigner/TableColumn.h"
#include "Controller/TableDesigner/TableDesign.h"
#include "Controller/TableDesigner/TableDesignerHeader.h"
#include "screens/TableDataController.h"
class TableDesignerDataController;
using TableDesignerDataControllerPtr = std::shared_ptr<TableDesignerDataController>;

class TableDesignerDataController : public TableDataController {
public:
    static constexpr std::uint64_t addMode = 1;
    static constexpr std::uint64_t editMode = 2;

    explicit TableDesignerDataController(const TableDesign& design) : design_(design) {}

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "TableDesignerDataController"; }
    const TableDesign& design() const { return design_; }

    // The designer screen's header; nullptr when the view controller is no designer, or has
    // gone. Not owned: the designer owns this data controller.
    std::shared_ptr<TableDesignerHeader> header() const { return header_.lock(); }
    void setHeader(std::weak_ptr<TableDesignerHeader> header) { header_ = std::move(header); }
    // 1 for a new table, 2 for the table selected on the tables screen: the tables screen's
    // last button when the designer first loaded.
    std::uint64_t designerMode() const;
    bool isEditingTable() const { return designerMode() == editMode; }
    // The value of the column in the row selected on that screen above the designer; Nil
    // when there is none.
    Value valueOnScreen(const std::string& screenId, const std::string& column) const;

    // ----- Columns -----

    // The columns, asked for once ({"PageSize": -1}); later loads keep the edited list.
    void loadData(const ParentPtr& parent) override;
    bool isAsyncLoad() const override { return columnsRequested_; }
    // The columns' table, with the name and type cells: without it the designer is told, as it
    // opens, that the table's columns could not be loaded.
    ReplyNeed pageNeed() const override;
    // The column call's positional parameters: table name, schema (SQL Server) and the
    // database or owner, as the module sends them in its mode.
    Value tableParameters();

    // ----- Data types -----

    // "None" and the server's types, handed to `done` when the bridge has answered;
    // std::nullopt when the call was refused, failed in transport, could not be read or
    // listed no type (the person has been told why).
    static void fetchDataTypes(const TableDesign& design, const std::weak_ptr<BridgeCallerProtocol>& delegate,
                               std::function<void(std::optional<std::vector<std::string>> types)> done);
    // The types fetched for this screen; std::nullopt until they were.
    const std::optional<std::vector<std::string>>& dataTypes() const { return dataTypes_; }
    void setDataTypes(std::vector<std::string> types) { dataTypes_ = std::move(types); }
    // The types a column form offers: the kept list ("None" alone when none was kept), and
    // when a column is being edited its own type at the end unless the list holds it.
    std::vector<std::string> getDataTypes() const;

    // ----- Column actions -----

    // A new, empty column in the column form.
    void addRow() override;
    // The selected row as a column in the column form.
    void editRow() override;
    // Removes the selected row from the list; nothing is sent.
    bool deleteRow() override;
    Value getnewRow() override;
    // The column form's save: every failing rule's message in one alert (false), else the
    // cells written into a new or the edited row (true).
    bool saveRow(const Value& row) override;
    // What is wrong with the column, in the order the user reads it; empty when nothing is.
    std::vector<std::string> validationMessages(const TableColumn& column) const;
    // The row as a column, numbers and flags read as the module writes them.
    TableColumnPtr columnFromRow(const ResponseRow& row) const;
    // The column's cells written into the row; missing columns are added to the list.
    void writeColumn(const TableColumn& column, ResponseRow& row);

    // ----- Script -----

    // The list to the bridge ("CreateTable" or "AlterTable"); the script opens in Query Studio.
    void scriptTouched(const Value& sender);
    // The script call's positional parameters; std::nullopt after telling the user why none
    // can be sent.
    std::optional<Array> scriptParameters();

private:
    // The column of that name in the list, added when missing.
    void ensureColumn(const std::string& name);
    std::string cellText(const ResponseRow& row, const std::string& column) const;

    const TableDesign& design_;
    mutable std::optional<std::uint64_t> mode_;
    bool columnsRequested_ = false;
    std::optional<std::vector<std::string>> dataTypes_;
    // The row the open column form edits.
    ResponseRowPtr editedRow_;
    std::weak_ptr<TableDesignerHeader> header_;
};
