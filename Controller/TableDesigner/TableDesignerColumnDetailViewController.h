#pragma once

// The column form of a table designer: name, type (a list of the server's data types), length,
// precision, scale, the flags the module has and the default, then Save. It is built for the
// designer on screen, whose mode titles it "Add Column" or "Edit Column" and whose data
// controller supplies the types (fetched before its first column form is built; without them
// no new column's form opens, and an edited column's offers its own type) and decides the
// save. The SQL Server, MySQL and Oracle column forms are this class over their module's
// TableDesign row.

#include <string>
#include <vector>

#include "Controller/TableDesigner/TableDesign.h"
#include "forms/QuickDetailViewController.h"

class TableDesignerColumnDetailViewController : public QuickDetailViewController {
public:
    explicit TableDesignerColumnDetailViewController(const TableDesign& design) : design_(design) {}

    std::string className() const override { return design_.formController; }
    const TableDesign& design() const { return design_; }

    // What the form is built from: the designer's column mode and data types.
    struct Context {
        std::uint64_t mode = 0;
        std::vector<std::string> dataTypes;
    };
    // The designer's data types, asked of the bridge when the designer on screen has none yet;
    // when the bridge did not give them, `ready` is called only for an edited column.
    void fetchLookups(std::function<void()> ready) override;
    // Read from the designer on screen; without its data types, "None" and an edited column's
    // own type, and "None" alone without a designer.
    Context designerContext() const;
    // The tree for that context.
    FormRootElementPtr createFormFor(const Context& context) const;

    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override;
    // The values into the edited column, then the designer's save.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;
    CGSize popupContentSize() const override { return {600, 570}; }

private:
    const TableDesign& design_;
};
