/*
 * Checks the behaviour charts share through BaseChart and PlotItem: label trimming, themes,
 * ordering, random colours, picture caching and layout defaults. Descriptions come from the
 * fixtures' describe(), and tests that need a drawn chart pass it to showChart(), which renders
 * with slate as the default theme. The remaining tests call the chart or a bare graph directly.
 * The random source is shared by the whole process, so the test that replaces it also restores it.
 */
#include <gtest/gtest.h>

#include "foundation/Theme.h"
#include "platform/chart/ChartAnimation.h"
#include "platform/foundation/UTF16.h"
#include "reports/charts/BarChart.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/PieChart.h"
#include "tests/reports/charts/ChartFixtures.h"

// The limit counts UTF-16 units, not bytes: the 17 umlaut letters against a limit of 15 keep 13
// and gain two dots. With a limit of 18 the cut falls after unit 16. An emoji in units 16 and 17
// would be split there, so it goes entirely and 15 letters stay; one in units 15 and 16 just fits.
TEST(TrimLabel, LongTextsKeepTheirFirstCharactersAndTwoDots) {
    struct Case {
        std::string text;
        std::size_t length;
        std::string trimmed;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQR", 18, "ABCDEFGHIJKLMNOPQR"},   // 18: whole
        {"ABCDEFGHIJKLMNOPQRS", 18, "ABCDEFGHIJKLMNOP.."},  // 19: 16 and ".."
        {"short", 15, "short"},
        {"", 15, ""},
        {"ÄÖÜäöüßÄÖÜäöüßÄÖÜ", 15, "ÄÖÜäöüßÄÖÜäöü.."},
        // An emoji (two UTF-16 units) across the cut: dropped whole, one unit earlier.
        {"ABCDEFGHIJKLMNO\xF0\x9F\x98\x80XYZ", 18, "ABCDEFGHIJKLMNO.."},
        {"ABCDEFGHIJKLMN\xF0\x9F\x98\x80XYZ", 18, "ABCDEFGHIJKLMN\xF0\x9F\x98\x80.."},
    };
    for (const Case& c : cases) {
        std::string trimmed = BaseChart::trimLabel(c.text, c.length);
        EXPECT_EQ(trimmed, c.trimmed) << c.text;
        // Always valid UTF-8: it survives a round trip through UTF-16 unchanged.
        EXPECT_EQ(utf8FromUTF16(utf16FromUTF8(trimmed)), trimmed);
    }
}

// The white fallback belongs to themeBackgroundFill() alone; a chart drawn with the same unknown
// theme takes the default handed to renderInView, as the next test shows.
TEST(ThemeBackgroundFill, MatchesTheDescriptionsThemeElseWhite) {
    struct Case {
        std::string theme;
        ChartFill fill;
    } cases[] = {
        {kChartPlainBlackTheme, BaseChart::plainBlackThemeFill()},
        {kChartDarkGradientTheme, BaseChart::darkGradientThemeFill()},
        {kChartSlateTheme, BaseChart::slatethemeFill()},
        {kChartStocksTheme, BaseChart::stocksThemeFill()},
        {"", BaseChart::plainWhiteThemFill()},
        {"Pastel", BaseChart::plainWhiteThemFill()},
        {"slate", BaseChart::plainWhiteThemFill()},  // exact names only
    };
    for (const Case& c : cases) EXPECT_EQ(BarChart(describe("T", {}, c.theme)).themeBackgroundFill(), c.fill) << c.theme;
    // The table compares against the same fill factories the chart may use, so a changed colour
    // there would go unnoticed; these literals pin the gradients themselves.
    EXPECT_EQ(BaseChart::slatethemeFill().gradient()->stops().front().color, (ChartColor{0.43, 0.51, 0.63, 1}));
    EXPECT_EQ(BaseChart::darkGradientThemeFill().gradient()->colorAtPosition(0.5), ChartColor::colorWithGenericGray(0.3));
    EXPECT_EQ(BaseChart::darkGradientThemeFill().gradient()->angle(), 90);
}

TEST(BaseChart, NoThemeOrAnUnknownOneDrawsInSlate) {
    UIDriver driver;
    auto slate = ChartXYGraph::make(CGRectMake(0, 0, 10, 10));
    slate->applyTheme(ChartTheme::themeNamed(kChartSlateTheme));
    auto plain = ChartXYGraph::make(CGRectMake(0, 0, 10, 10));
    plain->applyTheme(ChartTheme::themeNamed(kChartPlainBlackTheme));
    // All three names must end in slate: the first two through the default that showChart passes,
    // the last by its own name.
    for (const char* theme : {"", "Pastel", kChartSlateTheme}) {
        auto chart = std::make_shared<LineChart>(describe("T", {{"a", 1, "1", 1}}, theme));
        showChart(driver, chart);
        EXPECT_EQ(chart->graph()->fill(), slate->fill()) << theme;
    }
    // A known theme must win over the slate default. The loop above would also pass if the
    // description's theme were ignored.
    auto black = std::make_shared<LineChart>(describe("T", {{"a", 1, "1", 1}}, kChartPlainBlackTheme));
    showChart(driver, black);
    EXPECT_EQ(black->graph()->fill(), plain->fill());
}

// The section is the description's chart type. "Tests" and "tests" must tie, leaving the titles to
// decide: beta after Alpha gives 1, whereas a case-sensitive comparison of the sections would put
// "Tests" first and give -1.
TEST(BaseChart, TakesTitleAndSectionFromTheDescriptionAndOrdersBySectionThenTitle) {
    auto a = describe("beta", {});
    a->setChartType("Tests");
    auto b = describe("Alpha", {});
    b->setChartType("tests");
    BarChart first(a), second(b), other(describe("Zulu", {}));
    EXPECT_EQ(first.title(), "beta");
    EXPECT_EQ(first.section(), "Tests");
    EXPECT_EQ(first.titleCompare(second), 1);
    EXPECT_EQ(second.titleCompare(first), -1);
    EXPECT_EQ(other.titleCompare(second), -1);  // no section sorts first
    EXPECT_EQ(first.titleCompare(first), 0);
}

TEST(BaseChart, RandomColoursComeFromTheSeedableSourceWithinTheirBands) {
    long next = 0;
    Theme::setRandomSource([&] { return next++ * 37; });
    auto chart = std::make_shared<PieChart>(describe("T", {{"a", 1}, {"b", 2}, {"c", 3}}));
    // Rewinds the counter so the second chart draws the same sequence, 0, 37, 74 and so on, and
    // must get equal colours.
    next = 0;
    auto again = std::make_shared<PieChart>(describe("T", {{"a", 1}, {"b", 2}, {"c", 3}}));
    // The source captures the local counter by reference, so it has to go before the test returns.
    // It is cleared ahead of the ASSERTs, which can return early.
    Theme::setRandomSource(nullptr);
    ASSERT_EQ(chart->prerandomColors().size(), 3u);
    EXPECT_EQ(chart->prerandomColors(), again->prerandomColors());
    for (const ChartColor& c : chart->prerandomColors()) {
        UIColor colour = UIColor::colorWithRed(c.red, c.green, c.blue, c.alpha);
        double h, s, b, a;
        ASSERT_TRUE(colour.getHue(&h, &s, &b, &a));
        // Saturation and brightness lie from 0.5 up to but not including 1. The small slack below
        // absorbs rounding in the conversion from RGB back to hue.
        EXPECT_GE(s, 0.5 - 1e-9);
        EXPECT_LT(s, 0.5 + 128.0 / 256);
        EXPECT_GE(b, 0.5 - 1e-9);
        EXPECT_LT(b, 0.5 + 128.0 / 256);
    }
}

TEST(PlotItem, ThePictureHasAGraphOfItsOwnAndIsMadeOnce) {
    UIDriver driver;
    auto chart = std::make_shared<BarChart>(describe("Sizes", {{"a", 10, "10"}, {"b", 20, "20"}}));
    auto screen = showChart(driver, chart);
    auto shownGraph = chart->graph();
    auto shownView = chart->defaultLayerHostingView();

    // Asking for the picture while the chart is on screen must not add to graphs() or move the
    // hosting view; the second call returns the same cached image.
    UIImagePtr image = chart->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{400, 300}));
    EXPECT_EQ(chart->image(), image);
    // The chart on screen is untouched.
    EXPECT_EQ(chart->graph(), shownGraph);
    EXPECT_EQ(chart->graphs().size(), 1u);
    EXPECT_EQ(chart->defaultLayerHostingView(), shownView);
    EXPECT_EQ(shownView->superview(), screen->view());
    EXPECT_EQ(shownView->hostedGraph(), shownGraph);

    // showChart animates by default, so killing the chart must also stop its animations, besides
    // dropping the graph, the view and the cached image. The next image() then makes a new one.
    chart->killGraph();
    EXPECT_FALSE(chart->cachedImage());
    EXPECT_TRUE(chart->graphs().empty());
    EXPECT_TRUE(screen->view()->subviews().empty());
    EXPECT_EQ(ChartAnimation::sharedInstance().runningCount(), 0u);
    EXPECT_NE(chart->image(), image);
}

TEST(PlotItem, KillingAChartNeverDrawnOnlyEmptiesIt) {
    BarChart chart(describe("T", {{"a", 1}}));
    chart.killGraph();
    EXPECT_TRUE(chart.graphs().empty());
    // Index 0 is already past the end of the empty graph list; the result is empty rather than an
    // out-of-range access.
    EXPECT_FALSE(chart.imageRepresentation(0));
    EXPECT_TRUE(chart.pdfRepresentions(0).empty());
}

// Title defaults are set first each time, since the expected top padding is twice the title
// displacement: 768 / 18 = 42.67 rounds to 43, giving 86. At height 8 the displacement, 0.44,
// rounds to 0, and the top takes the ordinary padding, 50 / 20 = 2.5, rounded to 3.
TEST(PlotItem, DefaultTitleAndPaddingsFollowTheSizeRoundedHalfAway) {
    struct Plain : PlotItem {};
    Plain item;
    item.setTitle("Sizes");
    auto graph = ChartXYGraph::make(CGRectMake(0, 0, 1024, 768));
    item.setTitleDefaultsForGraph(*graph, graph->bounds());
    item.setPaddingDefaultsForGraph(*graph, graph->bounds());
    EXPECT_EQ(graph->title(), "Sizes");
    EXPECT_EQ(graph->titleTextStyle().fontSize, 31);                 // 30.72
    EXPECT_EQ(graph->titleDisplacement(), (CGPoint{0, 43}));          // 42.67
    EXPECT_EQ(graph->paddingLeft(), 51);                              // 51.2
    EXPECT_EQ(graph->paddingTop(), 86);
    auto flat = ChartXYGraph::make(CGRectMake(0, 0, 50, 9));
    item.setTitleDefaultsForGraph(*flat, flat->bounds());             // 9 / 18 = 0.5: 1
    item.setPaddingDefaultsForGraph(*flat, flat->bounds());
    EXPECT_EQ(flat->paddingTop(), 2);
    auto tiny = ChartXYGraph::make(CGRectMake(0, 0, 50, 8));
    item.setTitleDefaultsForGraph(*tiny, tiny->bounds());             // no displacement: p
    item.setPaddingDefaultsForGraph(*tiny, tiny->bounds());
    EXPECT_EQ(tiny->paddingTop(), 3);                                 // 2.5
}

// The third argument is the default theme. nullTheme() is a real theme object meaning "leave the
// graph alone", while a nullptr means "none chosen" and takes the default.
TEST(PlotItem, TheNullThemeKeepsTheLookAndNoThemeTakesTheDefault) {
    struct Plain : PlotItem {};
    Plain item;
    auto graph = ChartXYGraph::make(CGRectMake(0, 0, 10, 10));
    item.applyTheme(ChartTheme::themeNamed(kChartPlainBlackTheme), *graph, ChartTheme::themeNamed(kChartSlateTheme));
    auto black = graph->fill();
    // Black is applied beforehand and slate offered as default, so a null theme mistaken for no
    // theme would change the fill.
    item.applyTheme(PlotItem::nullTheme(), *graph, ChartTheme::themeNamed(kChartSlateTheme));
    EXPECT_EQ(graph->fill(), black);
    item.applyTheme(nullptr, *graph, ChartTheme::themeNamed(kChartStocksTheme));
    auto stocks = ChartXYGraph::make(CGRectMake(0, 0, 10, 10));
    stocks->applyTheme(ChartTheme::themeNamed(kChartStocksTheme));
    EXPECT_EQ(graph->plotAreaFrame().fill(), stocks->plotAreaFrame().fill());
}
