#pragma once

// A named look for a graph: backgrounds of the graph and its plot-area frame, the colours
// of the axes, their labels and the title. themeNamed answers none for a name it does not
// know.

#include <memory>
#include <string>

class ChartXYGraph;
class ChartTheme;
using ChartThemePtr = std::shared_ptr<ChartTheme>;

extern const char* const kChartSlateTheme;
extern const char* const kChartDarkGradientTheme;
extern const char* const kChartPlainBlackTheme;
extern const char* const kChartStocksTheme;

class ChartTheme {
public:
    static ChartThemePtr themeNamed(const std::string& name);
    // A theme that changes nothing: callers use it to say "keep the look".
    static ChartThemePtr emptyTheme();

    const std::string& name() const { return name_; }
    void applyThemeToGraph(ChartXYGraph& graph) const;

private:
    explicit ChartTheme(std::string name) : name_(std::move(name)) {}
    std::string name_;
};
