#pragma once

// What the filter and sort screens share. Their rows are the filters (or sorts) of the screen
// that opened them (the opener: the data controller of the grid's parent node), so what is
// added, deleted, edited or dragged here is what the opener sends with its next page request.
// A condition is edited in the screen's form as a copy: only a save that passes the checks
// changes the opener's list, so a refused edit never reaches the bridge. The search button
// applies: the opener reloads its first page with the new conditions.
//
// Main queue only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/TableDataController.h"

class QueryConditionDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "QueryConditionDataController"; }

    // The data controller of the screen under this one; nullptr when there is none.
    BaseDataControllerPtr opener() const;

    // rows = the opener's conditions.
    void loadData(const ParentPtr& parent) override;
    // A new condition, its texts empty, in the screen's form.
    void addRow() override;
    // A copy of the selected condition in the screen's form.
    void editRow() override;
    // Removes the selected condition here and from the opener's list.
    bool deleteRow() override;
    // Completes and checks the condition the form filled: its Column is the opener's column of
    // that header. A condition with a choice not made (unset), an empty text or no Column is
    // refused with "Please enter valid data."; a new one is added to the list, an edited copy
    // is written back onto the condition it was made from.
    bool saveRow(const Value& row) override;
    using TableDataController::saveRow;
    // Keeps the conditions whose Header holds the text, case and accents aside.
    void searchData(const std::string& text) override;
    // The search button: the opener reloads its first page with the conditions, and this
    // screen closes.
    void searchTouched(const Value& sender) override;
    // The rows were dragged into a new order: the opener's list takes it.
    void itemsReorderd();

protected:
    // A new condition of the screen's kind.
    virtual std::shared_ptr<Object> newCondition() const = 0;
    virtual Array conditionsOf(BaseDataController& opener) const = 0;
    virtual void setConditions(BaseDataController& opener, const Array& conditions) const = 0;
    // The chosen texts, each of which must be set (a form's "None" item leaves it unset).
    virtual std::vector<std::optional<std::string>> choices(const Object& condition) const = 0;
    // Fills what is worked out from the chosen values (the filter's SQL text).
    virtual void describe(Object& condition) const {}

private:
    // The opener's list becomes the rows, and its query is marked changed.
    void giveOpenerRows();
    std::shared_ptr<Object> copyOf(const Object& condition) const;

    // The new condition in the form, and the copy being edited with the condition it is of.
    Value adding_;
    Value editedCopy_;
    Value editedOriginal_;
};
