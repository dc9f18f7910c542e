// The chart screen with a toolbar: what its toolbar holds, the chart's picture mailed and
// saved (locally or to iCloud) and opened afterwards, and when the chart is taken down.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ui/UIScreen.h"
#include "reports/charts/PieChart.h"
#include "reports/charts/SimplePieChart.h"
#include "screens/ScreenConstants.h"
#include "tests/reports/chartscreens/ChartScreenTesting.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Python.h"
#include "tests/support/RunLoopTesting.h"
#include "toolkit/QuorPreviewController.h"

namespace {

// What Pillow reads of the PNG file: "PNG <width>x<height>".
std::string pillowReads(const std::string& path) {
    // Image.open reads just the header; load() decodes the pixels, so a truncated picture fails
    // here instead of passing on its size alone.
    const PythonRun run = runPythonReader({"-c",
                                     "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
                                     "print('%s %dx%d' % (im.format, im.size[0], im.size[1]))",
                                     path});
    // Python's error text is appended, so a failed read shows its reason in the comparison that
    // fails. The line break from print stays in the result, and pictureOf ends with one to match.
    return run.output + run.errors;
}

// For a picture held in memory, such as a mail attachment. The stream is a temporary that closes
// at the end of its statement, so the file is complete before Pillow opens it. A later call with
// the same folder overwrites it.
std::string pillowReads(const Bytes& png, const std::string& folder) {
    const std::string path = folder + "/picture.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return pillowReads(path);
}

// "PNG <width>x<height>" of the chart's graph at the screen's scale.
std::string pictureOf(const PlotItem& chart) {
    // at(0) throws when the chart has no graph, so this has to be called while the chart is up.
    const CGSize size = chart.graphs().at(0)->bounds().size;
    const double scale = UIScreen::mainScreen().scale();
    // Adding 0.5 before the cast rounds to the nearest pixel: a product of 1535.9999 gives 1536,
    // where the cast alone would give 1535.
    return "PNG " + std::to_string(int(size.width * scale + 0.5)) + "x" + std::to_string(int(size.height * scale + 0.5)) + "\n";
}

// Adds a small pie and a button tap to ChartScreenTest, from which the tests take the navigation
// controller, the opener screen and the iCloud recorders. The pie's content hardly matters here;
// its title does, because the mail subject and the proposed file name come from it.
class ChartHost : public ChartScreenTest {
protected:
    std::shared_ptr<SimplePieChart> passed(const std::string& title = "Passed") {
        return std::make_shared<SimplePieChart>(describe(title, {{"LogOn", 60}, {"Tables", 40}}));
    }
    // Taps the toolbar button of that id where it is on screen.
    static void tapButton(UIDriver& driver, UIViewController& screen, std::int64_t id) {
        UIView* button = toolbarButton(screen, id);
        // A failed ASSERT returns from this helper alone. The calling test carries on, and its
        // next expectations fail as well.
        ASSERT_TRUE(button) << "no button " << id;
        driver.tapView(button);
    }
};

TEST_F(ChartHost, ItsToolbarGoesHomeSavesAndSharesAndSendsToICloudOnlyWhereItCan) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        showOpener(driver);
        auto host = pushHost(driver, passed(), std::make_shared<ChartHostViewController>());
        // The order counts as well as the ids: 12 goes home, 31 saves and 40 shares. The iCloud
        // host below adds 43 at the end.
        EXPECT_EQ(toolbarIds(*host), (std::vector<std::int64_t>{12, 31, 40}));
        EXPECT_EQ(host->toolBar()->delegate(), host);
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_FALSE(navigation->isToolbarHidden());
        // The chart fills what the toolbar leaves of the screen.
        EXPECT_EQ(host->view()->frame(), CGRectMake(0, 0, driver.window().bounds().size.width,
                                                    navigation->toolbar()->frame().origin.y));
        EXPECT_EQ(host->plotItem()->graphs().at(0)->bounds().size, host->view()->bounds().size);
        driver.snap(std::string("charthost-toolbar-") + device + ".png");

        // This host is pushed on top of the first one, so the two Home taps below each have a
        // screen to go back to: first the plain host, then the opener.
        auto cloudHost = pushHost(driver, passed(), std::make_shared<CloudChartHost>());
        EXPECT_EQ(toolbarIds(*cloudHost), (std::vector<std::int64_t>{12, 31, 40, 43}));

        // Home goes back, and the navigation bar with it.
        tapButton(driver, *cloudHost, 12);
        EXPECT_EQ(navigation->topViewController(), host);
        tapButton(driver, *host, 12);
        EXPECT_EQ(navigation->topViewController(), opener);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
}

TEST_F(ChartHost, ShareMailsThePictureAsChartPngTitledWithTheChart) {
    UIDriver driver;
    showOpener(driver);
    auto chart = passed();
    auto host = pushHost(driver, chart, std::make_shared<ChartHostViewController>());
    // The expected size and the graph are taken before the tap, so the later checks compare
    // against the chart as it was before sharing.
    const std::string picture = pictureOf(*chart);
    const auto graph = chart->graph();
    tapButton(driver, *host, 40);
    EXPECT_EQ(host->lastClickedButton(), 40u);
    auto mails = MFMailComposeViewController::composedMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "Passed");
    EXPECT_EQ(mails[0].toRecipients, std::vector<std::string>{ChartHostViewController::mailRecipient});
    ASSERT_EQ(mails[0].attachments.size(), 1u);
    EXPECT_EQ(mails[0].attachments[0].fileName, "chart.png");
    EXPECT_EQ(mails[0].attachments[0].mimeType, "image/png");
    // The attachment is decoded and measured, since a right name and MIME type would not show that
    // the data is a whole picture.
    EXPECT_EQ(pillowReads(mails[0].attachments[0].data, scratch()), picture);
    driver.snap("charthost-mail-ipad.png");
    // Closing the composer leaves the chart as it was.
    driver.tap("Cancel");
    EXPECT_EQ(navigation->topViewController(), host);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // This compares pointers: a redraw would have made another graph, even one that looks the
    // same.
    EXPECT_EQ(chart->graph(), graph) << "not drawn again";
    EXPECT_EQ(chart->graph()->bounds().size, host->view()->bounds().size);

    // Without a mail account: the message, no composer.
    MFMailComposeViewController::setCanSendMail(false);
    // The mail composed above is still on record and has to be cleared, or the check for no mails
    // would fail.
    MFMailComposeViewController::clearComposedMails();
    host->mail(Value());
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    ASSERT_EQ(MessageHelper::recorder().messages().size(), 1u);
    EXPECT_EQ(MessageHelper::recorder().messages()[0].message, "Mail not Configured.");
}

TEST_F(ChartHost, SaveProposesTheTitleAsAPngNameThenSavesThePictureAndOpensIt) {
    // Both devices are run because the save dialog is shown differently on each: on the phone it
    // is a screen on the navigation stack, on the tablet a popup.
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        showOpener(driver);
        const std::string documents = delegate()->applicationDocumentsDirectory();
        // The picture is written into this folder further down, so it has to exist by then. The
        // call does no harm if the folder is already there.
        std::filesystem::create_directories(documents);

        // The title becomes a file name: a slash, which would split the path, turns into an
        // underscore while the dollar sign stays, and an empty title falls back to Export.
        struct Case {
            const char* title;
            const char* proposed;
        } cases[] = {{"Passed", "Passed.png"}, {"$/P", "$_P.png"}, {"", "Export.png"}};
        for (const Case& c : cases) {
            auto host = pushHost(driver, passed(c.title), std::make_shared<ChartHostViewController>());
            tapButton(driver, *host, 31);
            EXPECT_EQ(host->lastClickedButton(), 31u);
            auto dialog = openDialog(*host);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->screen()->id, SCREEN_FILE_BROWSER);
            EXPECT_EQ(dialog->screen()->title, "Save");
            EXPECT_TRUE(dialog->saveDialog());
            EXPECT_EQ(dialog->defaultFileName(), c.proposed) << c.title;
            EXPECT_EQ(dialog->type(), "png");
            EXPECT_EQ(dialog->fileBrowserDelegate(), host);
            // Closing the dialog follows how it was shown: the phone pops back to the host, the
            // tablet dismisses the popup.
            if (std::string(device) == "iphone") navigation->popToViewController(host.get(), false);
            else host->dismissPopup();
            driver.settle();
            // The host goes too, so the next title starts again from the opener.
            navigation->popViewControllerAnimated(false);
            driver.settle();
        }

        // The user saves as Passed.png in the documents folder.
        auto host = pushHost(driver, passed(), std::make_shared<ChartHostViewController>());
        tapButton(driver, *host, 31);
        // The pointer is kept past the dismissal below, because the dialog is passed to
        // fileBrowseCompleted afterwards.
        auto dialog = openDialog(*host);
        ASSERT_TRUE(dialog);
        const std::string path = documents + "/Passed.png";
        host->dismissPopup();
        if (std::string(device) == "iphone") navigation->popToViewController(host.get(), false);
        driver.settle();
        // The test plays the browser's part and reports the chosen file itself; nothing is typed
        // into the dialog.
        host->fileBrowseCompleted(std::make_shared<FileInfo>("Passed.png", false, nullptr, path), *dialog);
        EXPECT_EQ(host->lastSelectedFileName(), path);
        // Read straight after the call, without running the loop: a local save has to be finished
        // when fileBrowseCompleted returns. The alert may come later, which is why the next line
        // waits for it.
        EXPECT_EQ(pillowReads(path), pictureOf(*host->plotItem()));
        ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
        UIAlertView* alert = driver.alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "Successfully Saved.");
        // The tag tells the two kinds of save apart: 1000 for a local file, 1001 for one in
        // iCloud.
        EXPECT_EQ(alert->tag(), 1000);
        driver.snap(std::string("charthost-saved-") + device + ".png");

        // Open previews the file by its full path; coming back, the chart is still there.
        ASSERT_TRUE(driver.pressAlertButton("Open"));
        auto preview = std::dynamic_pointer_cast<QuorPreviewController>(navigation->topViewController());
        ASSERT_TRUE(preview);
        ASSERT_TRUE(preview->url());
        EXPECT_EQ(preview->url()->filePath(), path);
        navigation->popViewControllerAnimated(false);
        driver.settle();
        EXPECT_EQ(navigation->topViewController(), host);
        // The chart's view must still sit in the host's view after the preview covered it; a host
        // that took its chart down on every disappearance would fail here.
        EXPECT_EQ(host->plotItem()->defaultLayerHostingView()->superview(), host->view());
        EXPECT_TRUE(navigation->isNavigationBarHidden());

        // Close opens nothing.
        host->fileBrowseCompleted(std::make_shared<FileInfo>("Passed.png", false, nullptr, path), *dialog);
        ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
        ASSERT_TRUE(driver.pressAlertButton("Close"));
        EXPECT_EQ(navigation->topViewController(), host);
    }
}

TEST_F(ChartHost, SendToICloudSavesThePictureByNameAndOpensItFromTheContainer) {
    UIDriver driver;
    showOpener(driver);
    auto host = pushHost(driver, passed(), std::make_shared<CloudChartHost>());
    tapButton(driver, *host, 43);
    EXPECT_EQ(host->lastClickedButton(), 43u);
    auto dialog = openDialog(*host);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->screen()->id, SCREEN_CLOUD_FILE_BROWSER_ID);
    EXPECT_EQ(dialog->defaultFileName(), "Passed.png");
    host->dismissPopup();
    driver.settle();

    // The path points to a folder outside the test's own on purpose. An iCloud save goes by the
    // name alone, so the picture must reach the cloud as Passed.png and nothing may appear at that
    // path.
    host->fileBrowseCompleted(std::make_shared<FileInfo>("Passed.png", false, nullptr, "/elsewhere/Passed.png"), *dialog);
    // Waiting for the alert also gives the upload time to finish, so what was saved is checked
    // after this.
    ASSERT_TRUE(runUntil([] { return !UIAlertView::pendingAlerts().empty(); }));
    ASSERT_EQ(cloud->saved.size(), 1u);
    EXPECT_EQ(cloud->saved[0].first, "Passed.png");
    EXPECT_EQ(pillowReads(cloud->saved[0].second, scratch()), pictureOf(*host->plotItem()));
    EXPECT_FALSE(std::filesystem::exists("/elsewhere/Passed.png"));
    // Just the name is remembered here, where a local save remembers the full path.
    EXPECT_EQ(host->lastSelectedFileName(), "Passed.png");
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->tag(), 1001);

    ASSERT_TRUE(driver.pressAlertButton("Open"));
    // The file is first fetched from the container and the preview follows later, so the test runs
    // the loop until another screen is on top.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != host; }));
    EXPECT_EQ(cloudSource->fetched, std::vector<std::string>{"Passed.png"});
    auto preview = std::dynamic_pointer_cast<QuorPreviewController>(navigation->topViewController());
    ASSERT_TRUE(preview && preview->url());
    EXPECT_EQ(preview->url()->filePath(), scratch() + "/iCloud/Documents/Passed.png");
}

TEST_F(ChartHost, APopTakesTheChartDownAndAPushOverItDoesNot) {
    UIDriver driver;
    showOpener(driver);
    auto chart = passed();
    auto host = pushHost(driver, chart, std::make_shared<ChartHostViewController>());
    auto graph = chart->graph();

    // A push hides the host just as a pop does, but the chart has to survive it. The plain screen
    // on top gets the navigation bar back.
    navigation->pushViewController(std::make_shared<UIViewController>(), true);
    driver.settle();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(host->plotItem(), chart);
    EXPECT_EQ(chart->graph(), graph);
    EXPECT_EQ(chart->defaultLayerHostingView()->superview(), host->view());

    // Going back hides the bar again, so the host has to do this each time it appears and not just
    // the first time.
    ASSERT_TRUE(driver.back());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(chart->graph(), graph) << "the same chart, not drawn again";

    // The test's own pointers keep the host and the chart alive after the pop, so what follows
    // shows an active teardown and not mere destruction: the host lets go of the chart, and the
    // chart gives up its graphs and its hosting view.
    navigation->popViewControllerAnimated(true);
    driver.settle();
    EXPECT_FALSE(host->plotItem());
    EXPECT_TRUE(chart->graphs().empty());
    EXPECT_FALSE(chart->defaultLayerHostingView());
    EXPECT_TRUE(host->view()->subviews().empty());
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    // Without a chart there is nothing to mail or save.
    host->share(Value());
    host->save(Value());
    auto dialog = std::make_shared<RecordingBrowser>();
    // The path lies in the scratch folder, where a write could succeed, so the missing file
    // checked below means that no save was tried.
    host->fileBrowseCompleted(std::make_shared<FileInfo>("Passed.png", false, nullptr, scratch() + "/Passed.png"), *dialog);
    driver.settle();
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    EXPECT_FALSE(host->simplepopupController());
    EXPECT_FALSE(std::filesystem::exists(scratch() + "/Passed.png"));
    EXPECT_TRUE(UIAlertView::pendingAlerts().empty());
}

TEST_F(ChartHost, APieOnAPhoneShowsNoLabelUntilASliceIsTappedAndNoneWhileItTurns) {
    TestClock clock;
    UIDriver driver("iphone");
    showOpener(driver);
    auto chart = std::make_shared<PieChart>(
        describe("Disks", {{"System", 50, "50 GB"}, {"Data", 30, "30 GB"}, {"Logs", 20, "20 GB"}}));
    // The host is pushed and settled before it gets its chart, so setPlotItem is tested on a
    // screen that is already showing.
    auto host = std::make_shared<ChartHostViewController>();
    navigation->pushViewController(host, false);
    driver.settle();
    host->setPlotItem(chart);
    EXPECT_EQ(chart->chartHostViewController(), host);
    // The host is upright: the pie sits low on the phone's screen.
    EXPECT_EQ(chart->centerAnchor(), (CGPoint{0.5, 0.7}));

    auto pie = chart->piePlot();
    // Asks the chart for each slice's label as the pie would, and turns a missing layer into an
    // empty string so that one comparison covers the three slices.
    auto labels = [&] {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < chart->count(); ++i) {
            auto layer = chart->dataLabelForPlot(*pie, i);
            texts.push_back(layer ? layer->text() : "");
        }
        return texts;
    };
    // The point is worked out anew for each tap, because a selected slice has moved outwards and
    // its old middle may no longer be the right place.
    auto tapSlice = [&](std::size_t i) {
        const CGPoint p = slicePointOnScreen(*chart, *pie, i, 0.5);
        driver.tapAt(p.x, p.y);
    };
    const std::vector<std::string> none{"", "", ""};
    // Half a second in, the entrance turn is still running.
    clock.advance(0.5);
    EXPECT_TRUE(chart->piePlotIsRotating());
    EXPECT_EQ(labels(), none);
    ASSERT_TRUE(clock.settle());
    EXPECT_FALSE(chart->piePlotIsRotating());
    // The end of the turn brings no labels by itself: on a phone a slice is labelled once it is
    // selected.
    EXPECT_EQ(labels(), none);

    tapSlice(1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"", "30 GB", ""}));
    driver.snap("charthost-pie-selected-iphone.png");
    // A second tap on the same slice clears the selection, and its label goes with it.
    tapSlice(1);
    EXPECT_EQ(chart->selectedIndex(), PieChart::kNoSelection);
    EXPECT_EQ(labels(), none);
}

}  // namespace
