#pragma once

// Loading and opening the rows of an object-browser level. Rows: "Id", "Name", "ChildCount"
// and "QDGUDP_IMAGE" (the row's image). A row with children opens a deeper level; a leaf, or
// any selected row through the decompile button, asks the workspace for its source. The level
// showing the rows hands itself to this data controller when it makes it.

#include <memory>

#include "Controller/VisualStudio/ReflectorLevel.h"
#include "screens/TableDataController.h"

class ReflectorDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "ReflectorDataController"; }

    // The level showing these rows; nullptr once it has gone. Not owned: the level owns this
    // data controller.
    std::shared_ptr<ReflectorLevel> level() const { return level_.lock(); }
    void setLevel(std::weak_ptr<ReflectorLevel> level) { level_ = std::move(level); }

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

    std::weak_ptr<ReflectorLevel> level_;
};
