#pragma once

// The data of the three unit-test lists: the classes of the test assembly ("GetUnitTests"),
// the methods of a class ("GetUnitTestMethods") and the results of a run ("RunUnitTest"). The
// parameters come from the chain of lists; a list remembers in its extraData whether its last
// run was Run All ("YES") or Run Selected (none), for the results it opened to read.
//
// The results' chart button draws the outcomes (the reply's second table) as a pie, each slice
// drilling down to the outcome's share per test class (the third table, when there is one).
// The results list shows from the first table alone: a reply without outcomes still lists its
// tests, and the chart button then says there is nothing to chart. The list showing the rows
// hands itself to this data controller when it makes it. Main queue only.

#include <functional>
#include <memory>

#include "Controller/VisualStudio/UnitTestList.h"
#include "screens/TableDataController.h"

class ChartInfo;

class UnitTestDataController : public TableDataController {
public:
    static constexpr const char* classesScreen = "SCREEN_VISUALSTUDIO_UNIT_TEST_ID";
    static constexpr const char* methodsScreen = "SCREEN_VISUALSTUDIO_UNIT_TEST_METHODS_ID";
    static constexpr const char* resultsScreen = "SCREEN_VISUALSTUDIO_RUN_UNIT_TEST_ID";

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "UnitTestDataController"; }

    // The list showing these rows; nullptr once it has gone. Not owned: the list owns this
    // data controller.
    std::shared_ptr<UnitTestList> list() const { return list_.lock(); }
    void setList(std::weak_ptr<UnitTestList> list) { list_ = std::move(list); }

    // [assembly path] on the classes list, [.., class] on the methods list, [.., class or "",
    // method or ""] on the results.
    Value unittestParameters();
    // The tile with "unittests" on the classes list, "unittest" on the methods list.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    // On the classes list: the methods of the selected class.
    void tapOnDisclosure(std::uint64_t row) override;
    // Button 14: the menu of Run All and Run Selected.
    void startTouched(const Value& sender);
    // Opens the results of a run of everything on the list, or of its selected row.
    void runUnitTest(bool all);
    // Button 13: the outcome chart of the results; without outcomes, an alert saying so.
    void sizeTouched(const Value& sender);
    // The outcome chart's description: nullptr while no results are shown, or they hold no
    // outcomes (no second table with an "Outcome" column).
    std::shared_ptr<ChartInfo> outcomeChart() const;

private:
    const std::string& screenId() const;

    std::weak_ptr<UnitTestList> list_;
};
