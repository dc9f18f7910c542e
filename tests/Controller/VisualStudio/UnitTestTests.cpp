// The unit-test tab: the parameters each list sends down the chain of classes, methods and
// results, Run All against Run Selected, and the outcome chart with its drill-downs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Controller/VisualStudio/UnitTestDataController.h"
#include "Controller/VisualStudio/UnitTestViewController.h"
#include "reports/charts/ChartInfo.h"
#include "reports/charts/SimplePieChart.h"
#include "reports/chartscreens/ChartHostViewController1.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Strings = std::vector<std::string>;
// Drives the unit-test tab, a navigation controller inside one of the workspace's tabs that stacks
// the lists of classes, methods and results. openTab() has to come first; after it, top() and
// data() look up the list on top afresh at each call, so the same helpers work at every level.
// What a list sends is read back from the fake bridge's recorded requests. The later tests turn
// the results into an outcome chart and cut tables out of the reply to see what remains of it.
constexpr const char* assemblyPath = "C:\\src\\Harbour\\bin\\Harbour.Tests.dll";
// Requests carry this full name, while the chart labels the same class with its last part alone,
// ParserTests.
constexpr const char* parserTests = "Harbour.Tests.ParserTests";

class UnitTestTest : public WorkspaceTest {
protected:
    // The workspace with the assembly's tab open and its classes loaded.
    void openTab(UIDriver& driver) {
        showWorkspace(driver);
        auto file = std::make_shared<FileInfo>();
        file->setName("Harbour.Tests.dll");
        file->setFullName(assemblyPath);
        workspace->listCommands().showUnitTest(file);
        settle(driver);
        ASSERT_EQ(workspace->multiTab()->tabPages().size(), 1u);
        // The tab's page is itself a navigation controller; the lists are pushed on it and not on
        // the workspace's own stack.
        tab = std::dynamic_pointer_cast<UINavigationController>(workspace->multiTab()->tabPages()[0]->tabpageController());
        ASSERT_TRUE(tab);
        ASSERT_TRUE(waitForLoad(driver));
    }
    // Gives null while another kind of screen, such as the chart, is on top. data() uses the
    // result unchecked, so it may be called only with a unit-test list on top.
    UnitTestViewControllerPtr top() const { return std::dynamic_pointer_cast<UnitTestViewController>(tab->topViewController()); }
    std::shared_ptr<UnitTestDataController> data() const {
        return std::dynamic_pointer_cast<UnitTestDataController>(top()->dataController());
    }
    // The list on top has its rows.
    bool waitForLoad(UIDriver& driver) {
        // A list without rows never counts as loaded, so this suits only replies that bring at
        // least one row.
        const bool loaded = runUntil([&] { return top() && top()->dataController()->count() > 0 && top()->hudCount() == 0; });
        settle(driver);
        return loaded;
    }
    // Runs from the list on top and goes back to it; the parameters "RunUnitTest" was sent.
    Strings run(UIDriver& driver, bool all, std::int64_t selected) {
        // A selection of -1 stands for no row. It is set even for Run All, so that a test can show
        // whether a selected row leaks into the request.
        top()->setSelectedRow(selected);
        const std::size_t before = calls("RunUnitTest").size();
        data()->runUnitTest(all);
        // The list being left already has rows and is idle, so waitForLoad() alone could accept
        // it; settling first lets the results list be pushed.
        settle(driver);
        EXPECT_TRUE(waitForLoad(driver));
        EXPECT_EQ(top()->screen()->id, UnitTestDataController::resultsScreen);
        tab->popViewControllerAnimated(false);
        settle(driver);
        const std::vector<Value> runs = calls("RunUnitTest");
        // Comparing with the count from before keeps an earlier run's parameters from passing for
        // this one when nothing was sent.
        return runs.size() > before ? parametersOf(runs.back()) : Strings{"(not sent)"};
    }

    // Set by openTab() and used unchecked by the helpers above.
    std::shared_ptr<UINavigationController> tab;
};

// A run sends the assembly, the class and the method, with an empty text for whatever is not
// chosen. From the classes list Run Selected fills in the class; from the methods list the class
// is there either way and Run Selected adds the method.
TEST_F(UnitTestTest, EachListSendsTheAssemblyAndWhatTheChainAboveItSelected) {
    UIDriver driver;
    openTab(driver);
    EXPECT_EQ(workspace->multiTab()->tabPages()[0]->title(), "Harbour.Tests.dll");
    EXPECT_EQ(parametersOf(calls("GetUnitTests").at(0)), Strings{assemblyPath});

    // From the classes list.
    EXPECT_EQ(run(driver, true, -1), (Strings{assemblyPath, "", ""}));
    EXPECT_EQ(run(driver, false, 0), (Strings{assemblyPath, parserTests, ""}));

    // A class's methods.
    top()->setSelectedRow(0);
    data()->tapOnDisclosure(0);
    settle(driver);
    ASSERT_TRUE(waitForLoad(driver));
    ASSERT_EQ(top()->screen()->id, UnitTestDataController::methodsScreen);
    EXPECT_EQ(parametersOf(calls("GetUnitTestMethods").at(0)), (Strings{assemblyPath, parserTests}));
    EXPECT_EQ(run(driver, true, -1), (Strings{assemblyPath, parserTests, ""}));
    EXPECT_EQ(run(driver, false, 0), (Strings{assemblyPath, parserTests, "ParsesEmptyInput"}));
    // Row 0 is selected, yet no method is sent: Run All does not look at the selection. The run
    // after it shows that the same row is still sent when asked for.
    EXPECT_EQ(run(driver, true, 0), (Strings{assemblyPath, parserTests, ""}));
    EXPECT_EQ(run(driver, false, 0), (Strings{assemblyPath, parserTests, "ParsesEmptyInput"}));

    // Opening a method opens nothing; the same assembly again selects its tab.
    data()->tapOnDisclosure(0);
    settle(driver);
    EXPECT_EQ(top()->screen()->id, UnitTestDataController::methodsScreen);
    // A new object with the same name and path, so the open tab has to be found by these values
    // and not by the object's identity.
    auto again = std::make_shared<FileInfo>();
    again->setName("Harbour.Tests.dll");
    again->setFullName(assemblyPath);
    workspace->listCommands().showUnitTest(again);
    settle(driver);
    EXPECT_EQ(workspace->multiTab()->tabPages().size(), 1u);
}

// label: value [drill-down labels and values]
std::vector<std::string> describe(const ChartInfo& chart) {
    std::vector<std::string> lines;
    for (const ChartDataPtr& value : chart.chartData()) {
        std::string line = value->label() + ": " + value->value().stringValue();
        // Without a child chart the brackets are left out; with an empty one they stay. That is
        // how "Inconclusive: 12.5" differs from "Inconclusive: 12.5 [Inconclusive %:]".
        if (const auto& child = value->childChart()) {
            line += " [" + child->title() + " " + child->ytitle() + ":";
            for (const ChartDataPtr& share : child->chartData()) line += " " + share->label() + "=" + share->value().stringValue();
            line += "]";
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(UnitTestTest, TheOutcomeChartKeepsTheOutcomeOrderAndDrillsDownPerClass) {
    UIDriver driver;
    openTab(driver);
    top()->setSelectedRow(-1);
    data()->runUnitTest(true);
    settle(driver);
    ASSERT_TRUE(waitForLoad(driver));
    const std::shared_ptr<ChartInfo> chart = data()->outcomeChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title(), "Test Results");
    // The shares of a class are parts of the whole run, not of its outcome: ParserTests with 37.5
    // and LexerTests with 25 add up to the 62.5 that passed, and the three outcomes to 100.
    EXPECT_EQ(describe(*chart), (Strings{"Failed: 25 [Failed %: ParserTests=25]",
                                         "Passed: 62.5 [Passed %: ParserTests=37.5 LexerTests=25]",
                                         "Inconclusive: 12.5 [Inconclusive %:]"}));

    // The chart button shows the pie on a screen of its own.
    auto results = top();
    // Once the chart is on top, top() gives null, which is why the results list was kept
    // beforehand.
    data()->sizeTouched(Value());
    settle(driver);
    auto screen = std::dynamic_pointer_cast<ChartHostViewController1>(tab->topViewController());
    ASSERT_TRUE(screen);
    auto pie = std::dynamic_pointer_cast<SimplePieChart>(screen->plotItem());
    ASSERT_TRUE(pie);
    // The pie refers to the results list it came from, not to the screen that hosts it.
    EXPECT_EQ(pie->baseViewController(), results);
}

// The results list shows from the first table alone: results without the outcomes' table (or
// with a second table that holds no outcomes) list their tests without a word, and the chart
// button says there is nothing to chart instead of showing a pie.
TEST_F(UnitTestTest, TwoTablesGiveAPlainPieAndOneStillListsItsTests) {
    // The complete reply, from which the shorter ones are cut. If no fixture matches, the lambda
    // returns an empty value, which the assertion after it stops before anything is indexed.
    const Value full = [] {
        std::ifstream file(sourceDirectory() / "tests/fixtures/bridge/modules/visualstudio.json");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const Value all = Value::fromJSON(text, static_cast<std::string*>(nullptr));
        for (const Value& fixture : all.asArray())
            if (fixture["Method"] == Value("RunUnitTest")) return fixture["Reply"];
        return Value();
    }();
    ASSERT_TRUE(full.isDictionary());
    const std::size_t tests = full["Tables"][0]["Rows"].asArray().size();
    auto withTables = [&](std::size_t count) {
        Value reply = full;
        Array tables = reply["Tables"].asArray();
        // Keeps the leading tables: 2 leaves the tests and the outcomes, 1 the tests alone. The
        // array is a copy, so it has to be set back into the reply.
        tables.resize(count);
        reply.mutableDictionary().set("Tables", Value(tables));
        return *reply.toJSON();
    };
    // Tables[1] without its "Outcome" column: shares of nothing.
    auto withoutOutcomes = [&] {
        Value reply = full;
        Array tables = reply["Tables"].asArray();
        tables.resize(2);
        Value second = tables[1];
        // Only the columns are replaced; the rows stay, so the table still has data but no column
        // that names an outcome.
        second.mutableDictionary().set("Columns", Value(Array{Value::dictionary({{"Name", Value("Percentage")}, {"Order", Value(2)}})}));
        tables[1] = second;
        reply.mutableDictionary().set("Tables", Value(tables));
        return *reply.toJSON();
    };

    UIDriver driver;
    openTab(driver);
    bridge.setOverrideFor(VisualStudioViewController::service, "RunUnitTest", {.body = withTables(2)});
    data()->runUnitTest(true);
    settle(driver);
    ASSERT_TRUE(waitForLoad(driver));
    std::shared_ptr<ChartInfo> chart = data()->outcomeChart();
    ASSERT_TRUE(chart);
    // Without the third table the slices have no child charts, so describe() prints no brackets.
    EXPECT_EQ(describe(*chart), (Strings{"Failed: 25", "Passed: 62.5", "Inconclusive: 12.5"}));

    const struct {
        const char* name;
        std::string body;
        const char* snap;
    } cases[] = {{"one table", withTables(1), "unit-test-results-one-table.png"},
                 {"a second table without outcomes", withoutOutcomes(), "unit-test-results-no-outcomes.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to the classes list. The first round leaves the two-table results; the second
        // leaves the first round's results, which are still on top because no chart was pushed
        // over them.
        tab->popViewControllerAnimated(false);
        settle(driver);
        MessageHelper::recorder().clear();
        bridge.setOverrideFor(VisualStudioViewController::service, "RunUnitTest", {.body = c.body});
        data()->runUnitTest(true);
        settle(driver);
        ASSERT_TRUE(waitForLoad(driver));
        auto results = top();
        ASSERT_EQ(results->screen()->id, UnitTestDataController::resultsScreen);
        EXPECT_EQ(data()->count(), tests);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(alerts().empty()) << alerts().front().message;
        EXPECT_FALSE(data()->outcomeChart());
        data()->sizeTouched(Value());
        settle(driver);
        EXPECT_EQ(tab->topViewController(), results) << "no chart";
        ASSERT_EQ(alerts().size(), 1u);
        // Having nothing to chart is told as a notice, not as an error.
        EXPECT_FALSE(alerts()[0].isError);
        EXPECT_EQ(alerts()[0].message, "These results hold no outcomes to chart.");
        driver.snap(c.snap);
    }
}

}  // namespace
