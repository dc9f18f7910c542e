#pragma once

// The screen of a table designer: a header with the table's name (filled and locked when an
// existing table is edited) and, for SQL Server, its schema (a picker over the database's
// schemas for a new table, a locked field for an existing one), over the grid of the table's
// columns. Once the columns failed to come it offers nothing built on them, only Refresh. The
// module's TableDesign row says what it reads; the SQL Server, MySQL and Oracle designer
// screens are this class over their row. Main queue only.

#include <memory>
#include <string>
#include <vector>

#include "Controller/TableDesigner/TableDesign.h"
#include "Controller/TableDesigner/TableDesignerHeader.h"
#include "bridge/BridgeResponse.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "screens/MainCollectionViewController.h"

class TableDesignerViewController;
using TableDesignerViewControllerPtr = std::shared_ptr<TableDesignerViewController>;

class TableDesignerViewController : public MainCollectionViewController, public TableDesignerHeader, public UITextFieldDelegate {
public:
    explicit TableDesignerViewController(const TableDesign& design) : design_(design) {}

    std::string className() const override { return "TableDesignerViewController"; }
    const TableDesign& design() const { return design_; }

    // The header's height above the grid: one line on a pad, two on a phone.
    static double headerHeight();

    // The data controller is handed the screen as its header.
    void initProperties() override;
    // The header, name field and labels in the theme's colours, above the grid.
    void loadView() override;
    // Title and name field by mode, the schemas once, then the columns (once).
    void loadData() override;
    // The database's schemas, once per screen; the schema control follows their arrival.
    void loadSchema();
    // The picker over the schemas on "dbo" (else the first) for a new table, the table's
    // schema in a locked field otherwise. Built once.
    void initSchemaPickerView();

    // The schema picker's items; the table picker's otherwise.
    std::int64_t numberOfItemsInPickerView(HorizontalPickerView& pickerView) override;
    std::optional<std::string> titleForItem(HorizontalPickerView& pickerView, std::int64_t index) override;

    // Below the header.
    CGRect gridviewContentSize() override;
    // The name field: the only text field, with the keyboard bar.
    std::vector<UIViewPtr> getTextFields() const override;

    // ----- Parts -----

    const std::shared_ptr<UITextField>& table() const { return table_; }
    const std::shared_ptr<UILabel>& labelTable() const { return labelTable_; }
    const std::shared_ptr<UILabel>& labelSchema() const { return labelSchema_; }
    const UIViewPtr& topcontainerView() const { return topcontainerView_; }
    // std::nullopt until asked for; empty until the call answered, and after a failed one.
    const std::optional<std::vector<std::string>>& schemas() const { return schemas_; }
    const HorizontalPickerViewPtr& schemaPickerView() const { return schemaPickerView_; }
    const std::shared_ptr<UITextField>& textSchema() const { return textSchema_; }

    std::string tableName() const override;
    std::optional<std::string> selectedSchema() const override;

    bool textFieldShouldReturn(UITextField& textField) override;

    // The answer to the columns call decides the toolbar: the column actions (add, edit,
    // remove, script) only on columns that came; Refresh, which asks for them again, in their
    // place while none did.
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;

private:
    void offerColumnActions(bool columnsCame);

    void receiveSchemas(const BridgeResponsePtr& reply);

    const TableDesign& design_;
    std::shared_ptr<UITextField> table_;
    std::shared_ptr<UILabel> labelTable_;
    std::shared_ptr<UILabel> labelSchema_;
    UIViewPtr topcontainerView_;
    std::optional<std::vector<std::string>> schemas_;
    HorizontalPickerViewPtr schemaPickerView_;
    std::shared_ptr<UITextField> textSchema_;
};
