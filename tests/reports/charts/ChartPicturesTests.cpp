#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/chart/ChartAnimation.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIDevice.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/SimpleScatterPlot.h"
#include "tests/reports/charts/ChartFixtures.h"

// Every chart kind as a person sees it on each device, kept in test-snaps for people to
// look at; each must fill its screen with the graph's background.
TEST(ChartPictures, EveryKindDrawsOnATabletAndAPhone) {
    TestClock clock;
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        for (const ChartKind& kind : everyChartKind()) {
            showChart(driver, kind.chart);
            // Past the entrance animations and the pie's delayed reload (0.4 s after its turn).
            clock.advance(5);
            ASSERT_EQ(ChartAnimation::sharedInstance().runningCount(), 0u);
            driver.settle();
            CGSize size = driver.window().bounds().size;
            EXPECT_EQ(kind.chart->graph()->bounds().size, size) << kind.name << " on " << device;
            EXPECT_EQ(driver.pixelAt(2, size.height - 2).a, 255) << kind.name << " on " << device;
            driver.snap(std::string("chart-") + kind.name + "-" + device + ".png");
        }
        // A tapped scatter point and a shown line marker, too.
        auto scatter = std::make_shared<SimpleScatterPlot>(week(""));
        showChart(driver, scatter);
        CGPoint p = screenPoint(*scatter, 3, 80);
        driver.tapAt(p.x, p.y);
        EXPECT_TRUE(scatter->symbolTextAnnotation()) << device;
        driver.snap(std::string("chart-scatter-tapped-") + device + ".png");
        auto line = std::make_shared<LineChart>(week(kChartStocksTheme));
        showChart(driver, line);
        CGPoint from = screenPoint(*line, 0.2, 50), to = screenPoint(*line, 2.8, 50);
        driver.drag(from, to);
        EXPECT_FALSE(line->touchPlot()->isHidden()) << device;
        driver.snap(std::string("chart-line-marker-") + device + ".png");
    }
}

namespace {

// The middle of each bar of a bar chart on screen.
std::vector<CGPoint> barMiddles(const BaseChart& chart) {
    std::vector<CGPoint> middles;
    for (std::size_t i = 0; i < chart.count(); ++i) middles.push_back(screenPoint(chart, double(i), chart.yAtIndex(i) / 2));
    return middles;
}

// The unit-test drill-down over the whole screen, settled.
std::shared_ptr<ColoredBarChart> showDrillDown(UIDriver& driver) {
    auto chart = std::make_shared<ColoredBarChart>(passedClasses());
    showChart(driver, chart, false);
    return chart;
}

bool inside(CGRect outer, CGRect inner) {
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
           CGRectGetMinY(inner) >= CGRectGetMinY(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

std::vector<RGBA8> pixelsAt(UIDriver& driver, const std::vector<CGPoint>& points) {
    Bitmap shown = driver.render();
    std::vector<RGBA8> pixels;
    for (CGPoint p : points) pixels.push_back(shown.pixel(int(p.x), int(p.y)));
    return pixels;
}

}  // namespace

// The drill-down's bars are coloured at random: a colour holds through every redraw until the
// chart is reloaded.
TEST(ChartPictures, TheDrillDownsBarColoursHoldUntilItIsReloaded) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto chart = showDrillDown(driver);
        const std::vector<CGPoint> middles = barMiddles(*chart);
        const std::vector<RGBA8> first = pixelsAt(driver, middles);
        EXPECT_EQ(pixelsAt(driver, middles), first);
        chart->reloadData();
        driver.settle();
        EXPECT_NE(pixelsAt(driver, middles), first);
    }
}

// Axis titles stand beyond their tick labels ("Day" was over "Wednesday", "Load (%)" over
// "60"), and still inside the chart.
TEST(ChartPictures, AxisTitlesStandClearOfTheTickLabels) {
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        const std::vector<std::pair<const char*, std::shared_ptr<BaseChart>>> charts = {
            {"line", std::make_shared<LineChart>(week(kChartStocksTheme))}, {"scatter", std::make_shared<SimpleScatterPlot>(week(""))}};
        for (const auto& [name, chart] : charts) {
            SCOPED_TRACE(std::string(name) + " on " + device);
            showChart(driver, chart, false);
            const auto& graph = chart->graph();
            const CGRect area = graph->plotAreaRect();
            for (const ChartXYAxis* axis : {&graph->axisSet()->xAxis(), &graph->axisSet()->yAxis()}) {
                const auto labels = axis->tickLabelPlacements(*graph->defaultPlotSpace(), area);
                ASSERT_FALSE(labels.empty());
                const auto title = axis->titlePlacement(*graph->defaultPlotSpace(), area);
                ASSERT_TRUE(title);
                const CGRect titleFrame = title->frame();
                for (const auto& label : labels)
                    EXPECT_FALSE(CGRectIntersectsRect(titleFrame, label.frame())) << title->layer->text() << " over " << label.layer->text();
                EXPECT_TRUE(inside(graph->bounds(), titleFrame)) << title->layer->text();
            }
            driver.snap(std::string("chart-axis-titles-") + name + "-" + device + ".png");
        }
    }
}

// The label of the drill-down's tallest bar stays whole (a phone cut it at the top): the bars
// leave room above them, and nothing is clipped at the plot-area frame.
TEST(ChartPictures, EveryBarLabelOfTheDrillDownStaysWhole) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto chart = showDrillDown(driver);
        const auto& graph = chart->graph();
        const auto bars = graph->plotWithIdentifier("Bar Plot 1");
        ASSERT_TRUE(bars);
        ASSERT_EQ(bars->drawnLabelFrames().size(), chart->count());
        const CGRect frameRect = graph->plotAreaFrameRect(), area = graph->plotAreaRect();
        for (const auto& [index, frame] : bars->drawnLabelFrames()) {
            EXPECT_TRUE(inside(frameRect, frame)) << index;
            EXPECT_GE(CGRectGetMinY(frame), CGRectGetMinY(area) - 0.5) << index;
        }
        // The range the values alone ask for is only the floor.
        EXPECT_GE(graph->defaultPlotSpace()->yRange().length, ColoredBarChart::yRangeForValues(chart->plotNumbers()).length);
        driver.snap(std::string("chart-colored-bar-labels-") + device + ".png");
    }
}

// A pie of nothing but zeros says "No data"; a negative value draws no slice and so gets no
// label either.
TEST(ChartPictures, PiesLabelOnlyTheSlicesTheyDraw) {
    TestClock clock;
    UIDriver driver("ipad");
    struct Case {
        const char* name;
        std::vector<Point> values;
        std::vector<std::size_t> labelled;
    } cases[] = {
        {"zeros", {{"Passed", 0, "0"}, {"Failed", 0, "0"}, {"Inconclusive", 0, "0"}}, {}},
        {"negative", {{"Passed", 30, "30"}, {"Failed", -20, "-20"}, {"Inconclusive", 10, "10"}}, {0, 2}},
    };
    for (const Case& c : cases) {
        for (bool simple : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (simple ? " simple pie" : " pie"));
            std::shared_ptr<BaseChart> chart;
            if (simple) chart = std::make_shared<SimplePieChart>(describe("Test Results", c.values));
            else chart = std::make_shared<PieChart>(describe("Test Results", c.values));
            showChart(driver, chart);
            // Past the pie's turn and its delayed reload.
            clock.advance(5);
            driver.settle();
            driver.render();
            auto pie = std::dynamic_pointer_cast<ChartPieChart>(chart->graph()->allPlots().at(0));
            ASSERT_TRUE(pie);
            std::vector<std::size_t> labelled;
            for (const auto& [index, frame] : pie->drawnLabelFrames()) labelled.push_back(index);
            EXPECT_EQ(labelled, c.labelled);
            EXPECT_EQ(pie->hasSlices(), !c.labelled.empty());
            ASSERT_TRUE(pie->emptyPieLabel());
            EXPECT_EQ(pie->emptyPieLabel()->text(), "No data");
            driver.snap(std::string("chart-") + (simple ? "simple-pie-" : "pie-") + c.name + "-ipad.png");
        }
    }
}

namespace {

// A line chart of six-digit values over days with long names: the widest labels a phone gets.
ChartInfoPtr bigNumbers() {
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Saturday and Sunday"};
    const double sales[] = {125000, 480250, 312400, 998765, 754321};
    std::vector<Point> points;
    for (int i = 0; i < 5; ++i) points.push_back({days[i], sales[i], ChartXYAxis::formatNumber(sales[i], 0), i});
    auto info = describe("Sales", points, kChartStocksTheme);
    info->setXtitle("Day of the week");
    info->setYtitle("Sales (EUR)");
    return info;
}

}  // namespace

// Six-digit ticks cut the y axis's title at the left edge of a phone, and the last day's name
// stood past the right edge: the plot area gives way until every label and title of both
// axes is inside the chart.
TEST(ChartPictures, AxisLabelsAndTitlesStayInsideThePhonesChart) {
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto chart = std::make_shared<LineChart>(bigNumbers());
        showChart(driver, chart, false);
        const auto& graph = chart->graph();
        const CGRect area = graph->plotAreaRect();
        for (const ChartXYAxis* axis : {&graph->axisSet()->xAxis(), &graph->axisSet()->yAxis()}) {
            const auto labels = axis->tickLabelPlacements(*graph->defaultPlotSpace(), area);
            ASSERT_FALSE(labels.empty());
            for (const auto& label : labels) EXPECT_TRUE(inside(graph->bounds(), label.frame())) << label.layer->text();
            const auto title = axis->titlePlacement(*graph->defaultPlotSpace(), area);
            ASSERT_TRUE(title);
            EXPECT_TRUE(inside(graph->bounds(), title->frame())) << title->layer->text();
            for (const auto& label : labels)
                EXPECT_FALSE(CGRectIntersectsRect(title->frame(), label.frame())) << title->layer->text() << " over " << label.layer->text();
        }
        driver.snap(std::string("chart-line-big-numbers-") + device + ".png");
    }
}

namespace {

// The corners of a label's turned box drawn about the centre of its frame.
std::vector<CGPoint> turnedBox(const ChartTextLayer& label, CGRect frame, double rotation) {
    const CGSize size = label.sizeThatFits();
    std::vector<CGPoint> corners;
    for (const CGPoint& corner : {CGPoint{-size.width / 2, -size.height / 2}, CGPoint{size.width / 2, -size.height / 2},
                                  CGPoint{size.width / 2, size.height / 2}, CGPoint{-size.width / 2, size.height / 2}})
        // Counter-clockwise on a screen whose y points down.
        corners.push_back({CGRectGetMidX(frame) + corner.x * std::cos(rotation) + corner.y * std::sin(rotation),
                           CGRectGetMidY(frame) - corner.x * std::sin(rotation) + corner.y * std::cos(rotation)});
    return corners;
}

// The lowest point (largest y) of the box's outline between x0 and x1; -infinity when none.
double lowestBetween(const std::vector<CGPoint>& corners, double x0, double x1) {
    double lowest = -INFINITY;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const CGPoint a = corners[i], b = corners[(i + 1) % corners.size()];
        if (a.x >= x0 && a.x <= x1) lowest = std::max(lowest, a.y);
        for (double x : {x0, x1})
            if ((a.x - x) * (b.x - x) < 0) lowest = std::max(lowest, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
    return lowest;
}

}  // namespace

// With long class names, a bar's turned label crossed the taller bar beside it, and on a phone
// the first bar's label, moved clear of it, crossed the y axis's numbers: each label stands
// clear of every other bar and right of the y axis's labels, and whole inside the chart, on a
// phone and a tablet.
TEST(ChartPictures, DrillDownLabelsStandClearOfTheOtherBars) {
    auto longNames = describe("Failed", {{"Dornvale.Bridge.Tests.Connections", 34},
                                         {"Dornvale.Bridge.Tests.TableBrowsing", 61},
                                         {"Dornvale.Bridge.Tests.Export", 12},
                                         {"Dornvale.Bridge.Tests.Services", 47},
                                         {"Dornvale.Bridge.Tests.QueryStudio", 5}});
    longNames->setYtitle("%");
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto chart = std::make_shared<ColoredBarChart>(longNames);
        showChart(driver, chart, false);
        const auto& graph = chart->graph();
        const auto bars = std::dynamic_pointer_cast<ChartBarPlot>(graph->plotWithIdentifier("Bar Plot 1"));
        ASSERT_TRUE(bars);
        ASSERT_EQ(bars->drawnLabelFrames().size(), chart->count());
        const CGRect frameRect = graph->plotAreaFrameRect();
        double numbersEnd = -INFINITY;
        for (const auto& number : graph->axisSet()->yAxis().tickLabelPlacements(*graph->defaultPlotSpace(), graph->plotAreaRect()))
            numbersEnd = std::max(numbersEnd, CGRectGetMaxX(number.frame()));
        ASSERT_TRUE(std::isfinite(numbersEnd));
        for (const auto& [index, label] : bars->drawnLabelFrames()) {
            EXPECT_TRUE(inside(frameRect, label)) << index;
            // The turned text's box, over no bar: above the tip of each bar it passes over.
            const std::vector<CGPoint> box = turnedBox(*bars->cachedDataLabel(index), label, bars->labelRotation());
            for (const CGPoint& corner : box) EXPECT_GE(corner.x, numbersEnd - 0.5) << "label " << index << " crosses the y axis's numbers";
            for (std::size_t other = 0; other < chart->count(); ++other) {
                const auto bar = bars->barRect(other, *graph->defaultPlotSpace());
                ASSERT_TRUE(bar);
                const double lowest = lowestBetween(box, CGRectGetMinX(*bar), CGRectGetMaxX(*bar));
                EXPECT_LE(lowest, CGRectGetMinY(*bar) + 0.5) << "label " << index << " crosses bar " << other;
            }
        }
        driver.snap(std::string("chart-colored-bar-long-names-") + device + ".png");
    }
}

namespace {

// Draws the chart, unanimated, as the Visual Studio workspace shows a unit-test page on a phone
// held that way: below its menu bar, tab strip and navigation bar.
void showOnWorkspacePage(UIDriver& driver, const PlotItemPtr& chart, UIInterfaceOrientation orientation) {
    UIDevice::currentDevice().setOrientation(orientation);
    auto screen = std::make_shared<OrietnationViewController>();
    driver.setRoot(screen);
    driver.settle();
    const CGSize size = screen->view()->bounds().size;
    auto page = std::make_shared<UIView>(CGRectMake(0, 104, size.width, size.height - 104));
    screen->view()->addSubview(page);
    chart->setHostViewController(screen);
    chart->renderInView(*page, ChartTheme::themeNamed(kChartSlateTheme), false);
    driver.settle();
}

}  // namespace

// The drill-down in the Visual Studio workspace on a phone, a slice tapped and the phone then
// turned: up its y axis, some 170 points long, "35 40 45 50" ran into one another. Turned, the
// percentages stand a space apart at least (fewer of them); upright they keep their fives.
TEST(ChartPictures, TheDrillDownsPercentagesStandApartOnAPhoneHeldEitherWay) {
    // Short class names: no bar's label asks for room above 50.
    auto classes = describe("Passed", {{"A", 40}, {"B", 20}});
    classes->setYtitle("%");
    for (const UIInterfaceOrientation orientation : {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeLeft}) {
        const bool upright = orientation == UIInterfaceOrientation::Portrait;
        SCOPED_TRACE(upright ? "upright" : "turned");
        UIDriver driver("iphone");
        auto chart = std::make_shared<ColoredBarChart>(classes);
        showOnWorkspacePage(driver, chart, orientation);

        const auto& graph = chart->graph();
        const ChartXYAxis& y = graph->axisSet()->yAxis();
        const auto numbers = y.tickLabelPlacements(*graph->defaultPlotSpace(), graph->plotAreaRect());
        ASSERT_GE(numbers.size(), 3u);
        // Upwards, each number's box ends 3 points or more below the next one's.
        for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
            EXPECT_GE(CGRectGetMinY(numbers[i].frame()) - CGRectGetMaxY(numbers[i + 1].frame()), 3)
                << numbers[i].layer->text() << " against " << numbers[i + 1].layer->text();
        if (upright) {
            std::vector<std::string> texts, asked;
            for (const auto& number : numbers) texts.push_back(number.layer->text());
            for (double v : y.ticksForRange(graph->defaultPlotSpace()->yRange()).major) asked.push_back(ChartXYAxis::formatNumber(v, 1));
            EXPECT_EQ(texts, asked);
            EXPECT_EQ(texts.at(1), "5");
        }
        driver.snap(std::string("chart-colored-bar-") + (upright ? "upright" : "turned") + "-iphone.png");
    }
}

// The unit-test pie in the Visual Studio workspace, on each phone held either way and on the
// pad. Thin slices (0.8 and 1.7 percent beside 97.5) had their percentages drawn across their
// neighbours and into each other while the legend named them only, and labels on the pie's lower
// half were upside down. Now each label stands upright inside its own slice, clear of the other
// labels, at its place 50 points in from the rim or further out along its slice's middle; one
// that finds no room there is read beside its slice's name in the legend instead. Every slice's
// value reads once as its whole percentage, on its slice or in the legend.
TEST(ChartPictures, ThePiesPercentagesStandUprightInsideTheirSlices) {
    const std::vector<Point> outcomes = {{"Failed", 25.0}, {"Passed", 62.5}, {"Inconclusive", 12.5}};
    const std::vector<Point> thin = {{"Passed", 97.5}, {"Failed", 0.8}, {"Inconclusive", 1.7}};
    const std::vector<Point> crowded = {{"Passed", 94}, {"Failed", 2}, {"Inconclusive", 2}, {"Timeout", 1}, {"Aborted", 1}};
    // Eight of 12.5 each: labels all round the pie.
    std::vector<Point> eighths;
    for (const char* name : {"Passed", "Failed", "Inconclusive", "Timeout", "Aborted", "Skipped", "Pending", "Other"})
        eighths.push_back({name, 12.5});
    const std::vector<Point> thirds = {{"Passed", 33.3}, {"Failed", 33.3}, {"Inconclusive", 33.4}};
    const std::vector<std::pair<const char*, std::vector<Point>>> pies = {
        {"outcomes", outcomes}, {"thin", thin}, {"crowded", crowded}, {"eighths", eighths}, {"thirds", thirds}};
    struct View {
        const char* device;
        UIInterfaceOrientation orientation;
    } views[] = {
        {"iphone", UIInterfaceOrientation::Portrait},       {"iphone", UIInterfaceOrientation::LandscapeLeft},
        {"iphone-notch", UIInterfaceOrientation::Portrait}, {"iphone-notch", UIInterfaceOrientation::LandscapeRight},
        {"ipad", UIInterfaceOrientation::Portrait},         {"ipad", UIInterfaceOrientation::LandscapeLeft},
    };
    for (const View& view : views) {
        UIDriver driver(view.device);
        for (const auto& [name, values] : pies) {
            const std::string upright = view.orientation == UIInterfaceOrientation::Portrait ? "upright" : "turned";
            SCOPED_TRACE(std::string(name) + " " + upright + " on " + view.device);
            auto chart = std::make_shared<SimplePieChart>(describe("Test Results", values));
            showOnWorkspacePage(driver, chart, view.orientation);
            driver.render();
            auto pie = std::dynamic_pointer_cast<ChartPieChart>(chart->graph()->allPlots().at(0));
            ASSERT_TRUE(pie);
            const ChartXYPlotSpace& space = *chart->graph()->defaultPlotSpace();
            const auto slices = pie->slices(space);
            const auto& labels = pie->drawnLabels();
            ASSERT_EQ(labels.size(), pie->drawnLabelFrames().size());
            std::vector<std::string> onSlice(values.size());
            for (std::size_t a = 0; a < labels.size(); ++a) {
                const std::size_t index = labels[a].index;
                const auto& box = labels[a].corners;
                onSlice.at(index) = pie->cachedDataLabel(index)->text();
                for (std::size_t b = a + 1; b < labels.size(); ++b)
                    EXPECT_FALSE(ChartTextLayer::boxesMeet(box, labels[b].corners, 2)) << onSlice[index] << " meets label " << labels[b].index;
                // Upright: its text runs left to right, or upwards on end, never upside down.
                EXPECT_GE(box[1].x - box[0].x, -1e-6) << index << " reads backwards";
                EXPECT_GE(box[3].y - box[0].y, -1e-6) << index << " stands on its head";
                // Every point of its box lies on its own slice: a grid across it, edges included.
                for (int u = 0; u <= 8; ++u)
                    for (int v = 0; v <= 4; ++v) {
                        const double s = u / 8.0, t = v / 4.0;
                        const CGPoint top{box[0].x + (box[1].x - box[0].x) * s, box[0].y + (box[1].y - box[0].y) * s};
                        const CGPoint bottom{box[3].x + (box[2].x - box[3].x) * s, box[3].y + (box[2].y - box[3].y) * s};
                        const CGPoint p{top.x + (bottom.x - top.x) * t, top.y + (bottom.y - top.y) * t};
                        EXPECT_EQ(pie->sliceIndexAtPoint(p, space), std::optional<std::size_t>(index))
                            << onSlice[index] << " of slice " << index << " reaches (" << p.x << ", " << p.y << ")";
                    }
                // At its place 50 points in from the rim, or further out along its slice's middle.
                const auto& slice = slices.at(index);
                const CGPoint middle{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
                const double out = std::hypot(middle.x - slice.center.x, middle.y - slice.center.y);
                EXPECT_GE(out, slice.radius + pie->labelOffset() - 0.5) << index;
                const double along = std::atan2(slice.center.y - middle.y, middle.x - slice.center.x);
                EXPECT_NEAR(std::remainder(along - (slice.startAngle + slice.endAngle) / 2, 2 * M_PI), 0, 1e-6) << index;
            }
            EXPECT_FALSE(labels.empty()) << "no label on the pie";
            // Each value reads once, on its slice or beside its name.
            const auto entries = pie->legendEntries();
            ASSERT_EQ(entries.size(), values.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::string percentage = SimplePieChart::percentageText(values[i].value.doubleValue());
                if (onSlice[i].empty()) {
                    EXPECT_EQ(entries[i].title, values[i].label + ", " + percentage);
                } else {
                    EXPECT_EQ(onSlice[i], percentage) << i;
                    EXPECT_EQ(entries[i].title, values[i].label);
                }
            }
            driver.snap(std::string("chart-simple-pie-") + name + "-" + upright + "-" + view.device + ".png");
        }
    }
}
