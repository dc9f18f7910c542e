/*
 * Gives a graph one of four fixed looks. A theme stores nothing but its name: themeNamed admits
 * the known names, and applyThemeToGraph looks the colours up from the name each time and sets
 * them on the graph, its plot-area frame, its title and both axes. Applying is a one-time write,
 * so styles set on the graph afterwards stand until a theme is applied again.
 */
#include "platform/chart/ChartTheme.h"

#include "platform/chart/ChartXYAxisSet.h"
#include "platform/chart/ChartXYGraph.h"

const char* const kChartSlateTheme = "Slate";
const char* const kChartDarkGradientTheme = "Dark Gradients";
const char* const kChartPlainBlackTheme = "Plain Black";
const char* const kChartStocksTheme = "Stocks";

namespace {

// The values that differ between themes; line widths and label handling are shared and sit in
// applyThemeToGraph.
struct Look {
    ChartFill graphFill;
    std::optional<ChartFill> frameFill;
    ChartColor lines;
    ChartColor text;
    std::optional<ChartLineStyle> frameBorder;
};

ChartGradient vertical(ChartColor bottom, ChartColor top) {
    ChartGradient g = ChartGradient::gradientWithBeginningColor(bottom, top);
    g.setAngle(90);
    return g;
}

Look lookNamed(const std::string& name) {
    Look look;
    if (name == kChartSlateTheme) {
        look.graphFill = ChartFill::fillWithGradient(vertical({0.43, 0.51, 0.63, 1}, {0.70, 0.73, 0.80, 1}));
        look.frameFill = ChartFill::fillWithColor({1, 1, 1, 0.15});
        look.lines = {0.2, 0.24, 0.3, 1};
        look.text = ChartColor::blackColor();
        look.frameBorder = ChartLineStyle{1, {0.3, 0.34, 0.4, 1}};
    } else if (name == kChartDarkGradientTheme) {
        // Both ends are gray 0.1 and the stops lift it to 0.3 at the middle, so the gradient rises
        // over its first half and falls back over the second.
        ChartGradient g = vertical(ChartColor::colorWithGenericGray(0.1), ChartColor::colorWithGenericGray(0.1))
                              .addColorStop(ChartColor::colorWithGenericGray(0.2), 0.3)
                              .addColorStop(ChartColor::colorWithGenericGray(0.3), 0.5)
                              .addColorStop(ChartColor::colorWithGenericGray(0.2), 0.6);
        look.graphFill = ChartFill::fillWithGradient(g);
        look.frameFill = ChartFill::fillWithGradient(vertical(ChartColor::colorWithGenericGray(0.1), ChartColor::colorWithGenericGray(0.25)));
        look.lines = ChartColor::colorWithGenericGray(0.6);
        look.text = ChartColor::whiteColor();
        look.frameBorder = ChartLineStyle{1, ChartColor::colorWithGenericGray(0.2)};
    } else if (name == kChartPlainBlackTheme) {
        look.graphFill = ChartFill::fillWithColor(ChartColor::blackColor());
        look.frameFill = ChartFill::fillWithColor(ChartColor::blackColor());
        look.lines = ChartColor::whiteColor();
        look.text = ChartColor::whiteColor();
        look.frameBorder = std::nullopt;
    } else {
        // Stocks.
        look.graphFill = ChartFill::fillWithColor(ChartColor::blackColor());
        look.frameFill = ChartFill::fillWithGradient(vertical({0.0, 0.0, 0.1, 1}, {0.18, 0.22, 0.42, 1}));
        look.lines = ChartColor::whiteColor();
        look.text = ChartColor::whiteColor();
        look.frameBorder = ChartLineStyle{1, {0.3, 0.35, 0.6, 1}};
    }
    return look;
}

}  // namespace

// A new theme needs its name in this test and a branch in lookNamed, whose last branch would
// otherwise give it the Stocks look.
ChartThemePtr ChartTheme::themeNamed(const std::string& name) {
    if (name != kChartSlateTheme && name != kChartDarkGradientTheme && name != kChartPlainBlackTheme &&
        name != kChartStocksTheme)
        return nullptr;
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    return ChartThemePtr(new ChartTheme(name));
}

// The empty name is the mark applyThemeToGraph tests for; themeNamed does not accept it, so this
// is the way to get such a theme.
ChartThemePtr ChartTheme::emptyTheme() { return ChartThemePtr(new ChartTheme("")); }

void ChartTheme::applyThemeToGraph(ChartXYGraph& graph) const {
    // Must come before lookNamed, which would take the empty name for Stocks.
    if (name_.empty()) return;
    Look look = lookNamed(name_);
    graph.setFill(look.graphFill);
    graph.plotAreaFrame().setFill(look.frameFill);
    graph.plotAreaFrame().setBorderLineStyle(look.frameBorder);
    graph.plotAreaFrame().setCornerRadius(name_ == kChartPlainBlackTheme ? 0 : 8);
    // Works on a copy of the present style and changes the colour alone, so the title's font and
    // size survive a change of theme. The axis texts below are treated the same way.
    ChartTextStyle title = graph.titleTextStyle();
    title.color = look.text;
    graph.setTitleTextStyle(title);
    // A graph without an axis set still gets its fills, border and title colour.
    if (auto axes = graph.axisSet()) {
        for (ChartXYAxis* axis : {&axes->xAxis(), &axes->yAxis()}) {
            // Line styles, unlike text styles, are replaced whole, so widths set earlier are lost.
            axis->setAxisLineStyle(ChartLineStyle{1, look.lines});
            axis->setMajorTickLineStyle(ChartLineStyle{1, look.lines});
            axis->setMinorTickLineStyle(ChartLineStyle{1, look.lines});
            // An axis starts without grid line styles, so applying a theme also switches its grid
            // lines on.
            axis->setMajorGridLineStyle(ChartLineStyle{0.75, look.lines.colorWithAlphaComponent(0.75)});
            axis->setMinorGridLineStyle(ChartLineStyle{0.25, look.lines.colorWithAlphaComponent(0.25)});
            ChartTextStyle text = axis->labelTextStyle();
            text.color = look.text;
            axis->setLabelTextStyle(text);
            text = axis->titleTextStyle();
            text.color = look.text;
            axis->setTitleTextStyle(text);
        }
    }
}
