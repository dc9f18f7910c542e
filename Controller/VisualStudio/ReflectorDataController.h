#pragma once

// Loading and opening the rows of an object-browser level. Rows: "Id", "Name", "ChildCount"
// and "QDGUDP_IMAGE" (the row's image). A row with children opens a deeper level; a leaf, or
// any selected row through the decompile button, asks the workspace for its source.

#include <memory>

#include "Controller/VisualStudio/ReflectorViewController.h"
#include "screens/TableDataController.h"

class ReflectorDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "ReflectorDataController"; }

    ReflectorViewControllerPtr reflectorViewController() const;

    // [assembly Id, Id of the row this level was opened from, "" on the root level].
    Value reflectorParameters();
    // The row's own image.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    void tapOnDisclosure(std::uint64_t row) override;
    // Button 8: the selected row's source, whatever its children.
    void scriptTouched(const Value& sender);
    // Button 35: tiles or columns.
    void expandcollapseTouched(const Value& sender);

private:
    void decompile(const Value& row);
};
