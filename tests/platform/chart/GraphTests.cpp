/*
 * Checks charts from the outside: themes, the placing of title and legend, the exported picture
 * and PDF, a graph hosted in a view, and animated plot values. pieGraph builds the graph for the
 * layout, export and hosting tests, with one Numbers object as both data source and delegate, so
 * taps are recorded in the object that supplied the values. Title and legend frames are read after
 * a render, which lays the graph out. The animation test needs no graph: a TestClock moves its
 * time on and a delegate records how each animation ended.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/chart/ChartAnimation.h"
#include "platform/chart/ChartGraphHostingView.h"
#include "platform/chart/ChartPieChart.h"
#include "platform/chart/ChartTheme.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIViewController.h"
#include "tests/platform/chart/ChartTesting.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Two slices, the first with a title in the legend.
struct Titles : Numbers {
    // Both values are positive and equal, so a slice missing from the legend is missing for want
    // of a title, not of a value.
    Titles() { y = {1, 1}; }
    std::optional<std::string> legendTitleForPieChart(ChartPieChart&, std::size_t i) override {
        return i == 0 ? std::optional<std::string>("Passed") : std::nullopt;
    }
};

ChartXYGraphPtr pieGraph(const std::shared_ptr<Numbers>& data, CGRect frame) {
    auto graph = ChartXYGraph::make(frame);
    graph->setAxisSet(nullptr);
    graph->setTitle("Test Results");
    auto pie = ChartPieChart::make();
    pie->setIdentifier("pie");
    pie->setDataSource(data);
    pie->setDelegate(data);
    // For the 400 by 300 frame the radius is 75, so the pie takes up half the graph's height.
    pie->setPieRadius(frame.size.height / 4);
    graph->addPlot(pie);
    return graph;
}

}  // namespace

TEST(ChartTheme, KnownNamesHaveALookAndUnknownNamesNone) {
    for (const char* name : {kChartSlateTheme, kChartDarkGradientTheme, kChartPlainBlackTheme, kChartStocksTheme})
        EXPECT_TRUE(ChartTheme::themeNamed(name)) << name;
    EXPECT_FALSE(ChartTheme::themeNamed("Pastel"));
    EXPECT_FALSE(ChartTheme::themeNamed(""));

    auto graph = ChartXYGraph::make(CGRectMake(0, 0, 100, 100));
    graph->applyTheme(ChartTheme::themeNamed(kChartPlainBlackTheme));
    // Fatal, because the next line reads through the fill.
    ASSERT_TRUE(graph->fill());
    EXPECT_EQ(graph->fill()->color(), ChartColor::blackColor());
    EXPECT_EQ(graph->axisSet()->xAxis().labelTextStyle().color, ChartColor::whiteColor());
    // The empty theme keeps the look.
    graph->applyTheme(ChartTheme::emptyTheme());
    EXPECT_EQ(graph->fill()->color(), ChartColor::blackColor());
}

TEST(ChartXYGraph, TitleHangsBelowTheDisplacedTopAndTheLegendSitsInItsCorner) {
    auto titled = std::make_shared<Titles>();
    auto graph = pieGraph(titled, CGRectMake(0, 0, 400, 300));
    graph->setPaddingTop(40);
    graph->setTitleDisplacement({0, 20});
    graph->setLegend(ChartLegend::legendWithGraph(*graph));
    graph->setLegendAnchor(ChartRectAnchor::BottomRight);
    // The anchored corner is (400, 300); the displacement moves the legend's right edge to 390 and
    // leaves its bottom at 300.
    graph->setLegendDisplacement({-10, 0});
    Bitmap bitmap(400, 300);
    CGContext context(bitmap);
    graph->layoutAndRenderInContext(context);
    // The 20 is the displacement alone, counted from the graph's top edge; the top padding of 40
    // is not added.
    EXPECT_DOUBLE_EQ(graph->titleFrame().origin.y, 20);
    EXPECT_NEAR(CGRectGetMidX(graph->titleFrame()), 200, 1);
    // One entry: only the slice with a title.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(graph->legendFrame()), 390);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(graph->legendFrame()), 300);
    EXPECT_LT(graph->legendFrame().size.height, 40);
}

// Drawn on a screen, the legend stands inside the safe area and the plot-area frame, clear of
// the frame's rounded corners, moved the least way from its anchored place: on the plain phone
// it lay across the frame's bottom edge, on the screen's last row. A picture keeps it where it
// is anchored.
TEST(ChartXYGraph, OnAScreenTheLegendStandsInsideTheSafeAreaAndThePlotAreaFrame) {
    // Paddings of 20 put the frame's right edge at 380 and its bottom at 280; a corner radius of 8
    // tightens these to 372 and 272. The anchored place is counted from the safe area: beside the
    // notch the right edge is 400 - 44 - 10 = 346 and the bottom 300 - 21 = 279, both inside 380
    // and 280, so the legend is moved no further.
    struct Case {
        const char* name;
        // No value stands for a picture. Zero insets still mean a screen, so there the frame's
        // edges limit the legend.
        std::optional<UIEdgeInsets> safeArea;
        double cornerRadius;
        double right, bottom;
    } cases[] = {
        {"a picture", std::nullopt, 8, 390, 300},
        {"a screen without insets", UIEdgeInsetsZero, 0, 380, 280},
        {"a rounded frame", UIEdgeInsetsZero, 8, 372, 272},
        {"above the home indicator", UIEdgeInsetsMake(0, 0, 34, 0), 8, 372, 266},
        {"beside a notch held sideways", UIEdgeInsetsMake(0, 44, 21, 44), 0, 346, 279},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto titled = std::make_shared<Titles>();
        auto graph = pieGraph(titled, CGRectMake(0, 0, 400, 300));
        graph->setPaddingLeft(20);
        graph->setPaddingTop(20);
        graph->setPaddingRight(20);
        graph->setPaddingBottom(20);
        graph->plotAreaFrame().setCornerRadius(c.cornerRadius);
        graph->setLegend(ChartLegend::legendWithGraph(*graph));
        graph->setLegendAnchor(ChartRectAnchor::BottomRight);
        graph->setLegendDisplacement({-10, 0});
        Bitmap bitmap(400, 300);
        CGContext context(bitmap);
        graph->layoutAndRenderInContext(context, c.safeArea);
        // A legend without height has no edges worth comparing. A failure here ends the whole
        // test, not just this case.
        ASSERT_GT(graph->legendFrame().size.height, 0);
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(graph->legendFrame()), c.right);
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(graph->legendFrame()), c.bottom);
    }
}

TEST(ChartXYGraph, ThePictureIsOpaqueAtTheScaleAndThePDFIsOnePageOthersRead) {
    auto data = std::make_shared<Numbers>();
    data->y = {2, 1};
    auto graph = pieGraph(data, CGRectMake(0, 0, 400, 300));
    graph->applyTheme(ChartTheme::themeNamed(kChartSlateTheme));
    UIImagePtr image = graph->imageOfLayer(2);
    ASSERT_TRUE(image);
    // Scale 2 doubles the pixels to 800 by 600, while the image's size stays 400 by 300 points.
    EXPECT_EQ(image->bitmap().width(), 800);
    EXPECT_EQ(image->bitmap().height(), 600);
    EXPECT_EQ(image->size(), (CGSize{400, 300}));
    // The corner lies far outside the pie, so an alpha of 255 there comes from the filled
    // background.
    EXPECT_EQ(image->bitmap().pixel(0, 0).a, 255);

    Bytes pdf = graph->dataForPDFRepresentationOfLayer();
    // Fatal, so the five header bytes are read only from data long enough to hold them.
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
    TemporaryDirectory dir;
    std::string path = dir.string() + "/chart.pdf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before qpdf opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    // grep -c prints the number of matching lines, so a single success message comes back as "1"
    // and a newline.
    EXPECT_EQ(commandOutput("qpdf --check '" + path + "' | grep -c 'No syntax or stream encoding errors'"), "1\n");
    EXPECT_EQ(commandOutput("qpdf --show-npages '" + path + "'"), "1\n");
    // The title is found only if the page holds it as text and not merely as drawn shapes.
    EXPECT_NE(commandOutput("pdftotext '" + path + "' -").find("Test Results"), std::string::npos);
}

TEST(ChartGraphHostingView, ShowsItsGraphAtItsSizeAndPassesTapsOn) {
    UIDriver driver("iphone");
    auto controller = std::make_shared<UIViewController>();
    driver.setRoot(controller);
    auto data = std::make_shared<Numbers>();
    data->y = {1, 1, 1, 1};
    CGRect bounds = controller->view()->bounds();
    auto host = std::make_shared<ChartGraphHostingView>(bounds);
    controller->view()->addSubview(host);
    auto graph = pieGraph(data, bounds);
    host->setHostedGraph(graph);
    driver.settle();
    EXPECT_EQ(graph->bounds().size, bounds.size);

    // The middle of the first slice (pi/2 start, clockwise by default: up-right quarter).
    CGPoint center = host->convertPointToView(
        {CGRectGetMidX(graph->plotAreaRect()), CGRectGetMidY(graph->plotAreaRect())}, nullptr);
    // This is half the pie's radius. Going 0.7 r right and 0.7 r up lands about 0.99 r from the
    // centre at 45 degrees, the middle of the first of four equal slices.
    double r = bounds.size.height / 8;
    driver.tapAt(center.x + r * 0.7, center.y - r * 0.7);
    EXPECT_EQ(data->taps, (std::vector<std::string>{"slice 0"}));
    RGBA8 shown = driver.pixelAt(center.x + r * 0.7, center.y - r * 0.7);
    EXPECT_EQ(shown, (RGBA8{255, 0, 0, 255}));

    // The graph takes the new size at once: its bounds are read without settling the driver again.
    host->setFrame(CGRectMake(0, 0, 200, 100));
    EXPECT_EQ(graph->bounds().size, (CGSize{200, 100}));
}

namespace {
// Keeps the stops in the order they arrive, with the flag that tells a completed animation (true)
// from one removed early (false).
struct Stops : ChartAnimationDelegate {
    std::vector<std::pair<std::string, bool>> stops;
    void animationDidStop(const std::string& key, bool finished) override { stops.push_back({key, finished}); }
};
}  // namespace

TEST(ChartAnimation, MovesThePresentationOverProgramTimeThenRestoresOrKeepsIt) {
    TestClock clock;
    auto stops = std::make_shared<Stops>();
    auto pie = ChartPieChart::make();
    pie->setStartAngle(1.0);
    ChartAnimationOperation turn;
    turn.plot = pie;
    turn.key = "turn";
    turn.keyPath = "startAngle";
    turn.fromValue = 1.0;
    turn.toValue = 0.0;
    turn.duration = 2.0;
    turn.curve = ChartAnimationCurve::EaseIn;
    turn.delegate = stops;
    ChartAnimation::sharedInstance().addAnimationOperation(turn);
    EXPECT_DOUBLE_EQ(pie->presentationStartAngle(), 1.0);
    // Half the time: a quarter of the way, easing in.
    clock.advance(1.0);
    // The time fraction 0.5 is squared to 0.25, so the angle has gone from 1.0 to 1.0 - 0.25 =
    // 0.75.
    EXPECT_NEAR(pie->presentationStartAngle(), 0.75, 1e-9);
    EXPECT_TRUE(stops->stops.empty());
    EXPECT_TRUE(clock.settle());
    // The clock may stop up to a sixtieth of a second away from the animation's duration.
    EXPECT_NEAR(clock.elapsed(), 2.0, 1.0 / 60);
    EXPECT_EQ(stops->stops, (std::vector<std::pair<std::string, bool>>{{"turn", true}}));
    // Removed on completion: the model value shows again.
    EXPECT_DOUBLE_EQ(pie->presentationStartAngle(), 1.0);
    EXPECT_EQ(ChartAnimation::sharedInstance().runningCount(), 0u);

    turn.removedOnCompletion = false;
    ChartAnimation::sharedInstance().addAnimationOperation(turn);
    // Removed before any time has passed, the operation reports itself unfinished, and the plot
    // shows its model angle although removedOnCompletion is false.
    ChartAnimation::sharedInstance().removeAllAnimationOperations();
    EXPECT_EQ(stops->stops.back(), (std::pair<std::string, bool>{"turn", false}));
    EXPECT_DOUBLE_EQ(pie->presentationStartAngle(), 1.0);
}
