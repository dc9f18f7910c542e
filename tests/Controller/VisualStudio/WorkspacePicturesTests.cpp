// The workspace as a person sees it, snapped for people to look at: the explorer over a
// coloured source tab, the build output, and a unit-test run with its outcome chart.

#include <gtest/gtest.h>

#include <algorithm>

#include "Controller/VisualStudio/UnitTestDataController.h"
#include "Controller/VisualStudio/UnitTestViewController.h"
#include "reports/charts/BaseChart.h"
#include "reports/charts/ChartInfo.h"
#include "reports/chartscreens/ChartHostViewController1.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"
#include "webserver/listener/Listener.h"

namespace {

// Walks one workspace from the explorer through a source tab and a build to a test run and its
// chart, snapping a picture at each stop and checking texts or screens along the way. Each step
// starts from what the one before left on screen, so they cannot be reordered. shows() looks for a
// visible text that matches as a whole, not for a part of one.
bool shows(UIDriver& driver, const std::string& text) {
    const std::vector<std::string> texts = driver.visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(WorkspaceTest, PicturesOfTheExplorerASourceTabTheBuildAndTheTestResults) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    openProject(driver);
    driver.snap("visualstudio-explorer.png");
    EXPECT_TRUE(shows(driver, "Program.cs"));

    workspace->openFile(row(0));
    ASSERT_TRUE(waitForCall(driver, "DownloadFileContent"));
    settle(driver);
    driver.snap("visualstudio-source.png");
    EXPECT_TRUE(shows(driver, "Program.cs"));

    // The build's output comes back as posts to the listener, so its address and port are set
    // before the build starts.
    Listener::setAddressSource([] { return std::string("127.0.0.1"); });
    Listener::singleton().start(unusedPort());
    workspace->buildCommands().build(true, "Build");
    ASSERT_TRUE(waitForCall(driver, "Build"));
    // waitForCall() covers only the reply to the request; the posts come separately, so both their
    // number and the text they leave are awaited.
    ASSERT_TRUE(runUntil([&] { return bridge.callbackPostsSent() >= 3 && !workspace->buildCommands().buildStatus()->text().empty(); }));
    settle(driver);
    EXPECT_TRUE(shows(driver, "Build started."));
    // The alert is dismissed before the snap so that it does not cover the output.
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    settle(driver);
    driver.snap("visualstudio-build.png");
    EXPECT_TRUE(shows(driver, "Build"));
    // The listener and its address source are shared by the whole process, so both are put back
    // for the tests that follow.
    Listener::singleton().stop();
    Listener::setAddressSource(nullptr);

    auto assembly = std::make_shared<FileInfo>();
    assembly->setName("Harbour.Tests.dll");
    assembly->setFullName("C:\\src\\Harbour\\bin\\Harbour.Tests.dll");
    workspace->listCommands().showUnitTest(assembly);
    settle(driver);
    // The source tab is still open, so the new tab is taken as the current page and not by index.
    auto tab = std::dynamic_pointer_cast<UINavigationController>(workspace->multiTab()->currentPage());
    ASSERT_TRUE(tab);
    auto top = [&] { return std::dynamic_pointer_cast<UnitTestViewController>(tab->topViewController()); };
    ASSERT_TRUE(runUntil([&] { return top() && top()->dataController()->count() > 0 && top()->hudCount() == 0; }));
    std::static_pointer_cast<UnitTestDataController>(top()->dataController())->runUnitTest(true);
    settle(driver);
    // The classes list also has rows and is idle; only the screen's id shows that the results have
    // taken its place.
    ASSERT_TRUE(runUntil([&] {
        return top() && top()->screen()->id == UnitTestDataController::resultsScreen && top()->dataController()->count() > 0 &&
               top()->hudCount() == 0;
    }));
    settle(driver);
    driver.snap("visualstudio-results.png");
    std::static_pointer_cast<UnitTestDataController>(top()->dataController())->sizeTouched(Value());
    settle(driver);
    // Kept because the drill-down is a screen of the same class; only comparing the two shows that
    // another was pushed.
    const auto chart = tab->topViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<ChartHostViewController1>(chart));
    driver.snap("visualstudio-chart.png");

    // The green slice (Passed, the lower half) drills down to the classes that passed.
    ChartHostViewController1::registerDrillDownPresenter();
    // Passed holds 62.5 percent, 225 of the pie's 360 degrees, so the slice is a wide target. The
    // point is still fixed to this device's layout, and moving the pie means choosing it again.
    driver.tapAt(450, 560);
    settle(driver);
    ASSERT_NE(tab->topViewController(), chart);
    driver.snap("visualstudio-chart-passed.png");
    auto drillDown = std::dynamic_pointer_cast<ChartHostViewController1>(tab->topViewController());
    ASSERT_TRUE(drillDown);
    auto bars = std::dynamic_pointer_cast<BaseChart>(drillDown->plotItem());
    ASSERT_TRUE(bars && bars->plotData());
    EXPECT_EQ(bars->plotData()->title(), "Passed");
}

}  // namespace
