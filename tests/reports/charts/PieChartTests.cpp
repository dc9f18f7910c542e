#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/chart/ChartPieChart.h"
#include "platform/dispatch/TestClock.h"
#include "reports/charts/ColoredBarChart.h"
#include "reports/charts/PieChart.h"
#include "reports/charts/SimplePieChart.h"
#include "tests/reports/charts/ChartFixtures.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

namespace {


std::shared_ptr<ChartPieChart> pieOf(const BaseChart& chart) {
    return std::dynamic_pointer_cast<ChartPieChart>(chart.graph()->allPlots().at(0));
}

// The label texts the pie shows now, "" where a slice has none.
std::vector<std::string> shownLabels(BaseChart& chart, ChartPieChart& pie) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < chart.count(); ++i) {
        auto layer = chart.dataLabelForPlot(pie, i);
        texts.push_back(layer ? layer->text() : "");
    }
    return texts;
}

// The middle of slice i, half way out, in the graph's coordinates.
CGPoint sliceMiddle(ChartPieChart& pie, const ChartXYGraph& graph, std::size_t i) {
    auto slice = pie.slices(*graph.defaultPlotSpace()).at(i);
    double mid = (slice.startAngle + slice.endAngle) / 2;
    return {slice.center.x + slice.radius / 2 * std::cos(mid), slice.center.y - slice.radius / 2 * std::sin(mid)};
}

ChartInfoPtr outcomes() {
    auto info = describe("Test Results", {{"Passed", 66.6}, {"Failed", "20"}, {"Inconclusive", 13.4}});
    auto child = describe("Passed", {{"Alpha", 12.4}, {"Beta", 30}});
    child->setYtitle("%");
    info->chartData()[0]->setChildChart(child);
    info->chartData()[1]->setChildChart(describe("Failed", {}));
    return info;
}

}  // namespace

// Each slice reads its own value, the bridge's percentage, as "%1.0f%%" of it: not its share of
// the pie, so 2 and 1 are 2% and 1%, and the labels need not add up to 100. A half goes to the
// even neighbour, as the format does.
TEST(PieLabels, EachSliceReadsItsOwnValueAsAWholePercentage) {
    struct Case {
        const char* name;
        std::vector<Point> values;
        std::vector<std::string> labels;
    } cases[] = {
        {"not a whole pie", {{"Passed", 2}, {"Failed", 1}}, {"2%", "1%"}},
        {"thin beside large", {{"Passed", 97.5}, {"Failed", 0.8}, {"Inconclusive", 1.7}}, {"98%", "1%", "2%"}},
        {"halves to even", {{"Passed", 96.5}, {"Failed", 0.5}, {"Inconclusive", 99.5}}, {"96%", "0%", "100%"}},
        {"rounded", {{"Passed", 66.6}, {"Failed", "20"}, {"Inconclusive", 13.4}, {"Timeout", 0.4}, {"Aborted", 42.4}},
         {"67%", "20%", "13%", "0%", "42%"}},
        {"eighths", std::vector<Point>(8, {"Passed", 12.5}), std::vector<std::string>(8, "12%")},
        // Read as a float, a value just above a half is a half, and goes to the even neighbour.
        {"single precision", {{"Passed", 0.50000001}, {"Failed", 2.50000001}}, {"0%", "2%"}},
    };
    auto pie = ChartPieChart::make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chart = std::make_shared<SimplePieChart>(describe("Test Results", c.values));
        EXPECT_EQ(shownLabels(*chart, *pie), c.labels);
        // A slice whose label is on the pie is named alone in the legend.
        EXPECT_EQ(chart->legendTitleForPieChart(*pie, 0), c.values[0].label);
    }
}

TEST(SimplePieChart, APictureOthersReadWithThreeSliceColours) {
    UIDriver driver;
    auto chart = std::make_shared<SimplePieChart>(outcomes());
    showChart(driver, chart, false);
    UIImagePtr image = chart->imageRepresentation(0);
    ASSERT_TRUE(image);
    auto png = UIImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    TemporaryDirectory dir;
    std::string path = dir.string() + "/Test Results.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    EXPECT_NE(commandOutput("pngcheck '" + path + "'").find("OK"), std::string::npos) << commandOutput("pngcheck -v '" + path + "'");

    auto pie = pieOf(*chart);
    std::string probes;
    std::vector<RGBA8> expected;
    for (std::size_t i = 0; i < 3; ++i) {
        CGPoint p = sliceMiddle(*pie, *chart->graph(), i);
        int x = int(p.x * image->scale()), y = int(p.y * image->scale());
        probes += (probes.empty() ? "" : ",") + std::string("(") + std::to_string(x) + "," + std::to_string(y) + ")";
        expected.push_back(image->bitmap().pixel(x, y));
    }
    std::string script = "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
                         "print(' '.join('%d,%d,%d' % im.getpixel(p) for p in [" + probes + "]))";
    const std::string read = runPythonReader({"-c", script, path}).output;
    std::string want;
    for (const RGBA8& c : expected)
        want += (want.empty() ? "" : " ") + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    EXPECT_EQ(read, want + "\n");
    // Three different slice colours: the default palette's red, green and blue under the
    // darkening overlay.
    EXPECT_GT(expected[0].r, 150);
    EXPECT_LT(expected[0].g + expected[0].b, 40);
    EXPECT_GT(expected[1].g, 150);
    EXPECT_LT(expected[1].r + expected[1].b, 40);
    EXPECT_GT(expected[2].b, 150);
    EXPECT_LT(expected[2].r + expected[2].g, 40);
}

TEST(SimplePieChart, ASliceWithClassRowsDrillsDownIntoABarChartOfThem) {
    UIDriver driver;
    std::vector<std::shared_ptr<BaseChart>> shown;
    SimplePieChart::setDrillDownPresenter([&](const std::shared_ptr<BaseChart>& chart, UIViewController&) { shown.push_back(chart); });
    auto chart = std::make_shared<SimplePieChart>(outcomes());
    auto screen = showChart(driver, chart, false);
    chart->setParentViewController(screen);

    for (std::size_t slice : {1, 2, 0}) {
        CGPoint p = chart->defaultLayerHostingView()->convertPointToView(sliceMiddle(*pieOf(*chart), *chart->graph(), slice), nullptr);
        driver.tapAt(p.x, p.y);
    }
    SimplePieChart::setDrillDownPresenter(nullptr);
    // Failed has no rows and Inconclusive no child chart: only Passed opened.
    ASSERT_EQ(shown.size(), 1u);
    auto bars = std::dynamic_pointer_cast<ColoredBarChart>(shown[0]);
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->title(), "Passed");
    EXPECT_EQ(bars->plotNumbers(), (std::vector<double>{12.4, 30}));
    EXPECT_EQ(bars->baseViewController(), screen);
}

TEST(SimplePieChart, TheThemeItIsGivenWinsOverTheDescriptions) {
    UIDriver driver;
    auto info = outcomes();
    info->setTheme(kChartPlainBlackTheme);
    auto chart = std::make_shared<SimplePieChart>(info);
    showChart(driver, chart, false);
    auto slate = ChartXYGraph::make(CGRectMake(0, 0, 1, 1));
    slate->applyTheme(ChartTheme::themeNamed(kChartSlateTheme));
    EXPECT_EQ(chart->graph()->fill(), slate->fill());
    // Without a theme it is dark gradient; with the null marker the description's stays.
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 300, 200));
    chart->renderInView(*view, nullptr, false);
    auto dark = ChartXYGraph::make(CGRectMake(0, 0, 1, 1));
    dark->applyTheme(ChartTheme::themeNamed(kChartDarkGradientTheme));
    EXPECT_EQ(chart->graph()->fill(), dark->fill());
    chart->renderInView(*view, PlotItem::nullTheme(), false);
    auto black = ChartXYGraph::make(CGRectMake(0, 0, 1, 1));
    black->applyTheme(ChartTheme::themeNamed(kChartPlainBlackTheme));
    EXPECT_EQ(chart->graph()->fill(), black->fill());
}

TEST(PieChart, OnAPhoneLabelsOnlyTheSelectedSliceAndNoneWhileTurning) {
    TestClock clock;
    UIDriver driver("iphone");
    auto chart = std::make_shared<PieChart>(
        describe("Disks", {{"System volume of the server", 50, "50 GB"}, {"Data", 30, "30 GB"}, {"Logs", 20, "20 GB"}}));
    showChart(driver, chart);
    auto pie = chart->piePlot();
    ASSERT_TRUE(pie);
    EXPECT_TRUE(chart->piePlotIsRotating());
    EXPECT_EQ(shownLabels(*chart, *pie), (std::vector<std::string>{"", "", ""}));
    ASSERT_TRUE(clock.settle());
    ASSERT_FALSE(chart->piePlotIsRotating());
    EXPECT_EQ(shownLabels(*chart, *pie), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(chart->legendTitleForPieChart(*pie, 0), "System volume of..");

    auto tapSlice = [&](std::size_t i) {
        CGPoint p = chart->defaultLayerHostingView()->convertPointToView(sliceMiddle(*pie, *chart->graph(), i), nullptr);
        driver.tapAt(p.x, p.y);
    };
    tapSlice(1);
    EXPECT_EQ(chart->selectedIndex(), 1u);
    EXPECT_EQ(shownLabels(*chart, *pie), (std::vector<std::string>{"", "30 GB", ""}));
    EXPECT_EQ(chart->legendTitleForPieChart(*pie, 1), "Data, 30 GB");
    EXPECT_FALSE(chart->legendTitleForPieChart(*pie, 0));
    EXPECT_EQ(chart->radialOffsetForPieChart(*pie, 1), 25);
    EXPECT_EQ(chart->sliceFillForPieChart(*pie, 1), ChartFill::fillWithColor(chart->imageColor()));
    // The same slice again (it moved out by 25): deselected.
    tapSlice(1);
    EXPECT_EQ(chart->selectedIndex(), PieChart::kNoSelection);
    EXPECT_EQ(shownLabels(*chart, *pie), (std::vector<std::string>{"", "", ""}));
}

TEST(PieChart, APictureTakenWhileItTurnsLeavesTheTurnOnScreenAlone) {
    TestClock clock;
    UIDriver driver;
    auto chart = std::make_shared<PieChart>(describe("Disks", {{"C", 50, "50 GB"}, {"D", 30, "30 GB"}}));
    showChart(driver, chart);
    auto pie = chart->piePlot();
    ASSERT_TRUE(chart->image());
    EXPECT_EQ(chart->piePlot(), pie);
    // The picture's pie is gone after a frame; the one on screen still turns, unlabelled.
    double start = pie->presentationStartAngle();
    clock.advance(0.25);
    EXPECT_LT(pie->presentationStartAngle(), start - 0.01);
    EXPECT_TRUE(chart->piePlotIsRotating());
    EXPECT_FALSE(chart->dataLabelForPlot(*pie, 0));
    ASSERT_TRUE(clock.settle());
    EXPECT_FALSE(chart->piePlotIsRotating());
}

TEST(PieChart, OnATabletEverySliceIsLabelledUntilOneIsSelected) {
    TestClock clock;
    UIDriver driver("ipad");
    auto chart = std::make_shared<PieChart>(describe("Disks", {{"C", 50, "50 GB"}, {"D", 30, "30 GB"}}));
    showChart(driver, chart, false);
    auto pie = chart->piePlot();
    ASSERT_FALSE(chart->piePlotIsRotating());
    EXPECT_EQ(shownLabels(*chart, *pie), (std::vector<std::string>{"50 GB", "30 GB"}));
    chart->pieChartSliceWasSelectedAtRecordIndex(*pie, 0);
    EXPECT_EQ(shownLabels(*chart, *pie), (std::vector<std::string>{"50 GB", ""}));
    // Colours are made once: a redraw keeps them, and the selection starts over.
    auto colours = chart->prerandomColors();
    showChart(driver, chart, false);
    EXPECT_EQ(chart->prerandomColors(), colours);
    EXPECT_EQ(chart->selectedIndex(), PieChart::kNoSelection);
}

// Thin slices on a tablet: the labels that find no room on the pie are left out, and each is
// read beside its slice's name in the legend instead; the others' entries hold the names alone.
TEST(PieChart, ALabelWithNoRoomOnThePieIsReadInTheLegend) {
    TestClock clock;
    UIDriver driver("ipad");
    const std::vector<Point> disks = {{"Tables", 196, "196 GB"}, {"Indexes", 1, "1.0 GB"}, {"Logs", 1, "1.0 GB"},
                                      {"Temp", 1, "1.0 GB"},      {"Backups", 1, "1.0 GB"}, {"Archive", 1, "1.0 GB"}};
    auto chart = std::make_shared<PieChart>(describe("Disks", disks));
    showChart(driver, chart, false);
    driver.render();
    auto pie = chart->piePlot();
    ASSERT_TRUE(pie);
    std::vector<bool> drawn(disks.size(), false);
    for (const auto& [index, frame] : pie->drawnLabelFrames()) drawn.at(index) = true;
    ASSERT_NE(std::count(drawn.begin(), drawn.end(), false), 0) << "every label found room";
    const auto entries = pie->legendEntries();
    ASSERT_EQ(entries.size(), disks.size());
    for (std::size_t i = 0; i < disks.size(); ++i)
        EXPECT_EQ(entries[i].title, drawn[i] ? disks[i].label : disks[i].label + ", " + disks[i].yLabel) << i;
    driver.snap("chart-pie-thin-slices-ipad.png");
}
