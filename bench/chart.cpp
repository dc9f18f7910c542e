// Drawing a line chart and a scatter plot of 10,000 points with their labels at 1024 x 768:
// the data asked again and the whole graph drawn (axes, grid, line, symbols, data labels,
// axis labels). The floors draw the same lines, symbols and texts straight through the
// drawing context and text layout, in the same run (the goal: at most twice the floor).

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFont.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/SimpleScatterPlot.h"

namespace {

constexpr int kPoints = 10000;
const CGRect kScreen = CGRectMake(0, 0, 1024, 768);

// A sine wave with a sawtooth of 0 to 6 on top, so values stay between 10 and 96 and neighbouring
// points differ. The charts and the floors both take their points from here; for i = 6 it gives
// about 56.8.
double valueAt(int i) { return 50 + 40 * std::sin(i / 300.0) + (i % 7); }

ChartInfoPtr description() {
    auto info = std::make_shared<ChartInfo>();
    info->setTitle("Requests");
    info->setXtitle("Minute");
    info->setYtitle("Count");
    info->setYDecimal(1);
    for (int i = 0; i < kPoints; ++i) {
        auto data = std::make_shared<ChartData>();
        data->setLabel("Minute " + std::to_string(i));
        data->setValue(valueAt(i));
        data->setXValue(i);
        // The cast cuts the fraction off, so point 6 with its 56.8 is labelled "56"; the floor
        // builds its labels the same way.
        data->setYLabel(std::to_string(int(valueAt(i))));
        info->chartData().push_back(data);
    }
    return info;
}

// Chart must be constructible from a ChartInfoPtr and offer renderInView and graph(). Building the
// data and the first renderInView happen before the loop, so their cost stays out of the measured
// time.
template <class Chart>
void drawChart(benchmark::State& state) {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    auto chart = std::make_shared<Chart>(description());
    auto view = std::make_shared<UIView>(kScreen);
    chart->renderInView(*view, nullptr, false);
    Bitmap bitmap(1024, 768);
    for (auto _ : state) {
        // A fresh context per iteration starts from default drawing state, while the bitmap is
        // reused and its allocation is not timed.
        CGContext context(bitmap);
        chart->graph()->reloadData();
        chart->graph()->layoutAndRenderInContext(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("10,000 points with labels");
}

void BM_LineChart(benchmark::State& state) { drawChart<LineChart>(state); }
BENCHMARK(BM_LineChart)->Unit(benchmark::kMillisecond);

void BM_SimpleScatterPlot(benchmark::State& state) { drawChart<SimpleScatterPlot>(state); }
BENCHMARK(BM_SimpleScatterPlot)->Unit(benchmark::kMillisecond);

// The same picture by hand: a background, grid lines, the line, a symbol and a labelled box
// per point, and a turned label per point under the x axis; labels are measured to be
// centred, as any placement of them needs.
void drawFloor(benchmark::State& state, double lineWidth, double symbolSize, bool labelBackground, double axisRotation,
               std::size_t trimTo) {
    const CGRect area = CGRectMake(20, 20, 999, 718);
    // Leaves 7.5 % of kPoints free on either side: point 0 lands at 20 + 750 / 11500 * 999, about
    // 85, and point 9999 at about 954.
    auto x = [&](double v) { return area.origin.x + (v + 0.15 * kPoints / 2) / (kPoints * 1.15) * area.size.width; };
    // Flipped, since y grows downwards here: value 5 sits on the bottom edge (738) and 105 on the
    // top edge (20), which holds the whole range of valueAt.
    auto y = [&](double v) { return area.origin.y + area.size.height - (v - 5) / 100 * area.size.height; };
    TextStyle tick;
    tick.font = UIFont::systemFontOfSize(12).description();
    tick.color = {0, 0.5, 0.9, 1};
    tick.lineBreak = LineBreakMode::Clip;
    // The strings are made before the loop, so the floor pays for measuring and drawing text but
    // not for formatting it.
    std::vector<std::string> labels, axisLabels;
    for (int i = 0; i < kPoints; ++i) {
        labels.push_back(std::to_string(int(valueAt(i))));
        std::string name = "Minute " + std::to_string(i);
        // A trimTo of 0 turns trimming off. Otherwise a longer name is cut to exactly trimTo
        // characters, the two dots included, so a limit other than 0 must be at least 2.
        axisLabels.push_back(trimTo && name.size() > trimTo ? name.substr(0, trimTo - 2) + ".." : name);
    }
    Bitmap bitmap(1024, 768);
    for (auto _ : state) {
        CGContext c(bitmap);
        c.setFillColor({0.5, 0.6, 0.7, 1});
        c.fillRect(kScreen);
        c.setStrokeColor(tick.color);
        c.setLineWidth(0.75);
        c.beginPath();
        for (int g = 0; g <= 10; ++g) {
            c.moveTo(area.origin.x, area.origin.y + g * area.size.height / 10);
            c.lineTo(area.origin.x + area.size.width, area.origin.y + g * area.size.height / 10);
        }
        c.strokePath();
        c.setLineWidth(lineWidth);
        // All points form one path that is stroked once; stroking each segment separately would
        // change both the joins and the cost.
        c.beginPath();
        for (int i = 0; i < kPoints; ++i) {
            if (i == 0) c.moveTo(x(i), y(valueAt(i)));
            else c.lineTo(x(i), y(valueAt(i)));
        }
        c.strokePath();
        for (int i = 0; i < kPoints; ++i) {
            CGRect r = CGRectMake(x(i) - symbolSize / 2, y(valueAt(i)) - symbolSize / 2, symbolSize, symbolSize);
            c.setFillColor(tick.color);
            c.fillEllipseInRect(r);
            c.setLineWidth(1);
            c.strokeEllipseInRect(r);
        }
        // A loop of its own, after the symbols, so that no symbol is painted over a label or its
        // box.
        for (int i = 0; i < kPoints; ++i) {
            CGSize size = TextLayout::size(labels[std::size_t(i)], tick);
            // Centred on the point, with its bottom edge 4 above the symbol's top.
            CGRect box = CGRectMake(x(i) - size.width / 2, y(valueAt(i)) - symbolSize / 2 - 4 - size.height, size.width, size.height);
            if (labelBackground) {
                c.setFillColor({1, 1, 1, 1});
                c.fillRect(box);
            }
            TextLayout::draw(c, labels[std::size_t(i)], box, tick);
        }
        for (int i = 0; i < kPoints; ++i) {
            CGSize size = TextLayout::size(axisLabels[std::size_t(i)], tick);
            c.saveGState();
            // Moving the origin before turning makes each label rotate about its own centre, 10
            // below the plot area. The saved state has to be restored per label, or the moves and
            // turns would add up across the points.
            c.translate(x(i), area.origin.y + area.size.height + 10);
            c.rotate(-axisRotation);
            TextLayout::draw(c, axisLabels[std::size_t(i)], CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height), tick);
            c.restoreGState();
        }
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("floor: the same drawing by hand");
}

void BM_LineChartFloor(benchmark::State& state) { drawFloor(state, 2, 5, true, M_PI / 7, 15); }
BENCHMARK(BM_LineChartFloor)->Unit(benchmark::kMillisecond);

void BM_SimpleScatterPlotFloor(benchmark::State& state) { drawFloor(state, 3, 7, false, 51.0, 0); }
BENCHMARK(BM_SimpleScatterPlotFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
