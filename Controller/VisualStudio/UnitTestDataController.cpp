/*
 * Serves the classes, methods and results lists of the unit tests with one class, telling them
 * apart by the id of the host's screen. Opening a class or starting a run makes a node from the
 * grid and has the UnitTestList push the next list on it. The results list's unittestParameters
 * then looks back through that node to the list the run came from and reads its extra data, so
 * runUnitTest sets that data before it pushes. The chart is built separately, from further tables
 * of the same reply.
 */
#include "Controller/VisualStudio/UnitTestDataController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UINavigationController.h"
#include "reports/charts/ChartInfo.h"
#include "reports/charts/SimplePieChart.h"
#include "reports/chartscreens/ChartHostViewController1.h"
#include "screens/MenuItem.h"

namespace {

// The value of a chart as the bridge sent it.
ChartDataPtr chartValue(const std::string& label, const Value& value) {
    auto data = std::make_shared<ChartData>();
    data->setLabel(label);
    data->setValue(value);
    return data;
}

// A null row gives an empty Value, so the chart loops need no check of their own.
Value cell(const ResponseTable& table, const ResponseRowPtr& row, const char* column) {
    return row ? row->GetColumnValue(column, table.Columns) : Value();
}

}  // namespace

const ActionTable& UnitTestDataController::classActions() {
    static const ActionTable table = ActionTable::declare<UnitTestDataController>(TableDataController::classActions())
                                         .action("unittestParameters", &UnitTestDataController::unittestParameters)
                                         .action("startTouched:", &UnitTestDataController::startTouched)
                                         .action("sizeTouched:", &UnitTestDataController::sizeTouched);
    return table;
}

// The result is a reference, so the answer without a host or a screen is a static string, which
// outlives the call.
const std::string& UnitTestDataController::screenId() const {
    static const std::string none;
    auto shown = host();
    return shown && shown->screen() ? shown->screen()->id : none;
}

// ----- Loading -----

Value UnitTestDataController::unittestParameters() {
    auto tests = list();
    auto shown = host();
    if (!tests || !shown) return Value(Array{});
    // The assembly path keeps its place even without a container, as an empty string, so the class
    // and method stay second and third.
    Array parameters{Value(tests->testContainer() ? tests->testContainer()->fullName() : std::string())};
    const ParentPtr& node = shown->parent();
    if (screenId() == methodsScreen) {
        parameters.emplace_back(textOf(getColumnValueInScreen(Value(classesScreen), "FullName", node)));
    } else if (screenId() == resultsScreen && node) {
        // The list the run started from, and what it recorded of the run.
        ScreenDataPtr from = node->screen();
        BaseDataControllerPtr fromData = node->dataController();
        // Anything but "YES" counts as Run Selected, including the empty value runUnitTest stores
        // for it.
        const bool all = fromData && fromData->extraData() == Value("YES");
        const bool fromMethods = from && from->id == methodsScreen;
        // From the classes list, Run All sends "" and "", Run Selected the class and "". From the
        // methods list, Run All sends the class and "", Run Selected the class and the method.
        std::string testClass;
        if (fromMethods || !all) testClass = textOf(getColumnValueInScreen(Value(classesScreen), "FullName", node));
        std::string method;
        // The node's row is read with the columns of the list it came from, not of the results
        // list; until that list has a table the method stays empty.
        if (fromMethods && !all && fromData && fromData->table()) method = columnText(node->data(), "Name", fromData->table()->Columns);
        parameters.emplace_back(testClass);
        parameters.emplace_back(method);
    }
    return Value(std::move(parameters));
}

std::shared_ptr<MenuGridData> UnitTestDataController::getMenuGridData(std::uint64_t row) {
    std::shared_ptr<MenuGridData> tile = TableDataController::getMenuGridData(row);
    if (!tile) return tile;
    if (screenId() == classesScreen) tile->Image = "unittests";
    else if (screenId() == methodsScreen) tile->Image = "unittest";
    return tile;
}

// ----- Opening and running -----

void UnitTestDataController::tapOnDisclosure(std::uint64_t) {
    auto tests = list();
    auto grid = mainGridViewController();
    // The row passed in is not used: the grid's selection decides, and a negative one means
    // nothing is selected. Rows of the methods and results lists open nothing.
    if (!tests || !grid || screenId() != classesScreen || grid->selectedRow() < 0) return;
    tests->pushList(grid->createParent(), methodsScreen);
}

void UnitTestDataController::startTouched(const Value&) {
    auto grid = mainGridViewController();
    if (!grid) return;
    // The menu entries hold this object weakly, so an open menu does not keep it alive, and an
    // entry chosen after it has gone does nothing. The grid and its selection are read when the
    // entry is chosen, not when the menu opens.
    std::weak_ptr<UnitTestDataController> weak = std::static_pointer_cast<UnitTestDataController>(shared_from_this());
    auto run = [weak](bool all) {
        return [weak, all](MenuItem&) {
            auto self = weak.lock();
            auto grid = self ? self->mainGridViewController() : nullptr;
            if (!grid) return;
            if (!all && grid->selectedRow() < 0) return;
            self->runUnitTest(all);
        };
    };
    std::vector<MenuItemPtr> items{MenuItem::initWithText("Run All", "startmb", run(true)),
                                   MenuItem::initWithText("Run Selected", "startmb", run(false))};
    // The menu closes once an entry is chosen.
    grid->showMenuPopup(std::move(items), 14, true);
}

void UnitTestDataController::runUnitTest(bool all) {
    auto tests = list();
    auto grid = mainGridViewController();
    if (!tests || !grid) return;
    ParentPtr node = grid->createParent();
    // Run Selected has to clear the value, or a "YES" left by an earlier Run All would make the
    // next results cover everything.
    setExtraData(all ? Value("YES") : Value());
    tests->pushList(node, resultsScreen);
}

// ----- The outcome chart -----

std::shared_ptr<ChartInfo> UnitTestDataController::outcomeChart() const {
    MatrixResponsePtr reply = matrixResponse();
    const ResponseTablePtr outcomes = reply ? tableOf(*reply, 1) : nullptr;
    if (!outcomes || !outcomes->isColumnExists("Outcome")) return nullptr;
    auto chart = std::make_shared<ChartInfo>();
    chart->setTitle(LocalizedStrings::TestResults());
    // This table is optional: without it the slices are still drawn, but carry no child chart.
    const ResponseTablePtr classes = tableOf(*reply, 2);
    for (const ResponseRowPtr& row : outcomes->Rows) {
        const std::string outcome = textOf(cell(*outcomes, row, "Outcome"));
        ChartDataPtr value = chartValue(outcome, cell(*outcomes, row, "Percentage"));
        if (classes) {
            auto drillDown = std::make_shared<ChartInfo>();
            drillDown->setTitle(outcome);
            drillDown->setYtitle("%");
            // The whole share table is scanned once per outcome, matching on the outcome's text:
            // for "Passed", a row of Passed, TestA, 60 adds TestA with 60 to that slice's
            // drill-down. An outcome without matching rows gets an empty one.
            for (const ResponseRowPtr& share : classes->Rows)
                if (textOf(cell(*classes, share, "Outcome")) == outcome)
                    drillDown->chartData().push_back(chartValue(textOf(cell(*classes, share, "TestClass")),
                                                                cell(*classes, share, "Percentage")));
            value->setChildChart(drillDown);
        }
        chart->chartData().push_back(std::move(value));
    }
    return chart;
}

void UnitTestDataController::sizeTouched(const Value&) {
    auto shown = viewController();
    UINavigationController* navigation = shown ? shown->navigationController() : nullptr;
    // Before a reply has come the button does nothing, which keeps the alert below for results
    // that did arrive but hold no outcomes.
    if (!navigation || !matrixResponse()) return;
    std::shared_ptr<ChartInfo> chart = outcomeChart();
    if (!chart) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("These results hold no outcomes to chart."), false);
        return;
    }
    auto pie = std::make_shared<SimplePieChart>(chart);
    pie->setParentViewController(shown);
    auto screen = std::make_shared<ChartHostViewController1>();
    navigation->pushViewController(screen, true);
    screen->setPlotItem(pie);
}
