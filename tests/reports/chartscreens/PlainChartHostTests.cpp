// The plain chart screen of the unit-test charts: drawn in whichever order it is pushed and
// given its chart, the pie's drill-down into a bar chart on a screen of its own, and the
// redraw when the device turns (both chart screens).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/ui/UIDevice.h"
#include "reports/charts/ColoredBarChart.h"
#include "reports/charts/SimplePieChart.h"
#include "tests/reports/chartscreens/ChartScreenTesting.h"

namespace {

class PlainChartHost : public ChartScreenTest {
protected:
    // The opener with a toolbar of its own, as the unit-test results list has.
    void showOpenerWithToolbar(UIDriver& driver) {
        showOpener(driver);
        opener->setToolbarItems({UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr)});
        navigation->setToolbarHidden(false);
        driver.settle();
    }
    // Where a pushed screen goes: under the navigation bar, down to the bottom.
    CGRect belowTheBar() { return CGRectMake(0, CGRectGetMaxY(navigation->navigationBar()->frame()), width(), bottom()); }
    double width() { return navigation->view()->bounds().size.width; }
    double bottom() { return navigation->view()->bounds().size.height - CGRectGetMaxY(navigation->navigationBar()->frame()); }

    // A point of slice i on screen, towards its rim: its label sits half way out.
    static CGPoint sliceOnScreen(const SimplePieChart& chart, std::size_t i) {
        auto pie = std::dynamic_pointer_cast<ChartPieChart>(chart.graph()->allPlots().at(0));
        return slicePointOnScreen(chart, *pie, i, 0.85);
    }
};

TEST_F(PlainChartHost, EitherOrderDrawsTheChartOverTheScreenBelowTheBarWithoutAToolbar) {
    for (const char* device : {"ipad", "iphone"}) {
        for (bool chartFirst : {false, true}) {
            SCOPED_TRACE(std::string(device) + (chartFirst ? ", chart first" : ", pushed first"));
            UIDriver driver(device);
            showOpenerWithToolbar(driver);
            auto chart = std::make_shared<SimplePieChart>(outcomes());
            auto host = std::make_shared<ChartHostViewController1>();
            if (chartFirst) host->setPlotItem(chart);
            navigation->pushViewController(host, true);
            if (!chartFirst) host->setPlotItem(chart);
            driver.settle();

            EXPECT_TRUE(navigation->isToolbarHidden());
            EXPECT_FALSE(navigation->isNavigationBarHidden());
            EXPECT_EQ(host->view()->frame(), belowTheBar());
            // Laid out for the size it has: the title is a twentieth of the height.
            const CGSize size = host->view()->bounds().size;
            EXPECT_EQ(chart->graph()->bounds().size, size);
            EXPECT_DOUBLE_EQ(chart->graph()->titleTextStyle().fontSize, size.height / 20);
            EXPECT_EQ(chart->defaultLayerHostingView()->superview(), host->view());
            // The opener's toolbar comes back with it.
            ASSERT_TRUE(driver.back());
            EXPECT_EQ(navigation->topViewController(), opener);
        }
    }
}

TEST_F(PlainChartHost, ASliceWithClassRowsPushesItsBarChartAndOneWithoutNothing) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        showOpenerWithToolbar(driver);
        auto pie = std::make_shared<SimplePieChart>(outcomes());
        pie->setParentViewController(opener);
        auto pieHost = pushHost(driver, pie, std::make_shared<ChartHostViewController1>());
        driver.snap(std::string("charthost-unit-test-pie-") + device + ".png");

        // Failed has no class rows, Inconclusive no drill-down at all.
        for (std::size_t slice : {1, 2}) {
            const CGPoint p = sliceOnScreen(*pie, slice);
            driver.tapAt(p.x, p.y);
            EXPECT_EQ(navigation->topViewController(), pieHost) << slice;
        }
        const CGPoint p = sliceOnScreen(*pie, 0);
        driver.tapAt(p.x, p.y);
        auto barHost = std::dynamic_pointer_cast<ChartHostViewController1>(navigation->topViewController());
        ASSERT_TRUE(barHost && barHost != pieHost);
        auto bars = std::dynamic_pointer_cast<ColoredBarChart>(barHost->plotItem());
        ASSERT_TRUE(bars);
        EXPECT_EQ(bars->title(), "Passed");
        EXPECT_EQ(bars->plotNumbers(), (std::vector<double>{32, 18.6, 10.9}));
        EXPECT_EQ(bars->baseViewController(), opener);
        EXPECT_TRUE(navigation->isToolbarHidden());
        EXPECT_EQ(barHost->view()->frame(), belowTheBar());
        EXPECT_EQ(bars->graph()->bounds().size, barHost->view()->bounds().size);
        driver.snap(std::string("charthost-unit-test-drilldown-") + device + ".png");

        // Back on the pie, which was never taken down.
        ASSERT_TRUE(driver.back());
        EXPECT_EQ(navigation->topViewController(), pieHost);
        EXPECT_EQ(pie->defaultLayerHostingView()->superview(), pieHost->view());
        EXPECT_EQ(pie->graph()->bounds().size, pieHost->view()->bounds().size);
    }
}

TEST_F(PlainChartHost, TurningTheDeviceDrawsTheChartAgainAtTheNewSize) {
    for (const char* device : {"ipad", "iphone"}) {
        for (bool toolbarHost : {false, true}) {
            SCOPED_TRACE(std::string(device) + (toolbarHost ? ", toolbar host" : ", plain host"));
            UIDriver driver(device);
            showOpener(driver);
            auto chart = std::make_shared<SimplePieChart>(outcomes());
            UIViewControllerPtr host = toolbarHost ? UIViewControllerPtr(std::make_shared<ChartHostViewController>())
                                                   : UIViewControllerPtr(std::make_shared<ChartHostViewController1>());
            navigation->pushViewController(host, false);
            driver.settle();
            if (auto plain = std::dynamic_pointer_cast<ChartHostViewController1>(host)) plain->setPlotItem(chart);
            else std::dynamic_pointer_cast<ChartHostViewController>(host)->setPlotItem(chart);
            driver.settle();
            const CGSize before = host->view()->bounds().size;
            auto firstGraph = chart->graph();

            const bool phone = std::string(device) == "iphone";
            UIDevice::currentDevice().setOrientation(phone ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
            driver.settle();
            const CGSize after = host->view()->bounds().size;
            EXPECT_NE(after, before);
            EXPECT_NE(chart->graph(), firstGraph) << "drawn again";
            EXPECT_EQ(chart->graph()->bounds().size, after);
            EXPECT_DOUBLE_EQ(chart->graph()->titleTextStyle().fontSize, after.height / 20);
            driver.snap(std::string("charthost-turned-") + (toolbarHost ? "toolbar-" : "plain-") + device + ".png");

            // Turned back while another screen covers it: drawn again for its size when it
            // comes back.
            navigation->pushViewController(std::make_shared<UIViewController>(), false);
            driver.settle();
            UIDevice::currentDevice().setOrientation(phone ? UIInterfaceOrientation::Portrait : UIInterfaceOrientation::LandscapeLeft);
            navigation->popViewControllerAnimated(false);
            driver.settle();
            EXPECT_EQ(host->view()->bounds().size, before);
            EXPECT_EQ(chart->graph()->bounds().size, before);
            EXPECT_DOUBLE_EQ(chart->graph()->titleTextStyle().fontSize, before.height / 20);
        }
    }
}

// The unit-test pie's legend lay in the notched phone's home indicator strip, its white box down
// to the screen's edge, and on the plain phone across the bottom edge of the chart's frame, its
// last row the screen's. On either phone, upright and sideways, however the screen was reached
// (opened either way, or turned after it opened), it stands inside the chart's frame, clear of
// its rounded corner, and the safe area.
TEST_F(PlainChartHost, OnEitherPhoneTheLegendStandsInsideTheChartsFrameAndTheSafeArea) {
    using Orientation = UIInterfaceOrientation;
    struct Case {
        const char* name;
        Orientation opened;
        std::optional<Orientation> turned;
    } cases[] = {
        {"upright", Orientation::Portrait, std::nullopt},
        {"sideways", Orientation::LandscapeLeft, std::nullopt},
        {"turned sideways", Orientation::Portrait, Orientation::LandscapeRight},
        {"turned upright", Orientation::LandscapeRight, Orientation::Portrait},
    };
    for (const char* device : {"iphone", "iphone-notch"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + device);
            UIDriver driver(device);
            UIDevice::currentDevice().setOrientation(c.opened);
            showOpenerWithToolbar(driver);
            auto chart = std::make_shared<SimplePieChart>(outcomes());
            pushHost(driver, chart, std::make_shared<ChartHostViewController1>());
            if (c.turned) {
                UIDevice::currentDevice().setOrientation(*c.turned);
                driver.settle();
            }
            const Bitmap shown = driver.render();
            const CGSize screen = driver.window().bounds().size;
            const UIEdgeInsets safe = UIDevice::currentDevice().safeAreaInsets();
            const CGRect readable = UIEdgeInsetsInsetRect(CGRect{{0, 0}, screen}, safe);
            UIView& hosting = *chart->defaultLayerHostingView();
            const CGRect legend = hosting.convertRectToView(chart->graph()->legendFrame(), nullptr);
            const CGRect frame = hosting.convertRectToView(chart->graph()->plotAreaFrameRect(), nullptr);
            ASSERT_GT(legend.size.height, 0);
            for (const CGRect& room : {readable, frame}) {
                EXPECT_GE(CGRectGetMinX(legend), CGRectGetMinX(room) - 0.5);
                EXPECT_LE(CGRectGetMaxX(legend), CGRectGetMaxX(room) + 0.5);
                EXPECT_GE(CGRectGetMinY(legend), CGRectGetMinY(room) - 0.5);
                EXPECT_LE(CGRectGetMaxY(legend), CGRectGetMaxY(room) + 0.5);
            }
            // Still at the frame's bottom right, clear of its rounded corner: moved no further.
            const double corner = chart->graph()->plotAreaFrame().cornerRadius();
            ASSERT_GT(corner, 0);
            EXPECT_NEAR(CGRectGetMaxY(legend), std::min(CGRectGetMaxY(frame) - corner, CGRectGetMaxY(readable)), 0.5);
            EXPECT_GT(CGRectGetMinX(legend), CGRectGetMidX(frame));
            // What a person sees: none of the legend's white below the frame or in the strip.
            int white = 0;
            for (double y = std::min(CGRectGetMaxY(frame), CGRectGetMaxY(readable)) + 0.5; y < screen.height; ++y)
                for (double x = CGRectGetMinX(legend) + 0.5; x < CGRectGetMaxX(legend); ++x) {
                    const RGBA8 pixel = shown.pixel(int(x), int(y));
                    white += pixel.r == 255 && pixel.g == 255 && pixel.b == 255;
                }
            EXPECT_EQ(white, 0);
            driver.snap(std::string("charthost-unit-test-pie-") + device + "-" + (c.turned ? "turned-" : "opened-") +
                        (UIInterfaceOrientationIsLandscape(c.turned.value_or(c.opened)) ? "sideways" : "upright") + ".png");
        }
}

}  // namespace
