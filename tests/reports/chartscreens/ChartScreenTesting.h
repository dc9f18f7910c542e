#pragma once

// The chart screens under test: a fresh home and theme, a navigation stack under a plain
// screen standing for the one that opens a chart, the file dialog as a recording stand-in
// scene, the iCloud container and its document fetches recorded, mail that can be sent.

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Class.h"
#include "platform/net/NSURL.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "reports/chartscreens/ChartHostViewController.h"
#include "reports/chartscreens/ChartHostViewController1.h"
#include "reports/charts/SimplePieChart.h"
#include "screens/cloud/CloudDocumentSaving.h"
#include "screens/FileBrowserDialog.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/reports/charts/ChartFixtures.h"
#include "toolkit/CloudDocumentSource.h"
#include "toolkit/ImageButton.h"

// The "FileBrowserViewController" scene: a dialog that shows nothing of its own.
class RecordingBrowser : public BaseViewController, public FileBrowserDialog {
public:
    std::string className() const override { return "RecordingBrowser"; }
    void initProperties() override {}
};

// The iCloud container: keeps what it is asked to save, answers on the main queue.
class RecordingCloud : public Object, public CloudDocumentSaving {
public:
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, Completion completion) override {
        saved.emplace_back(name, content);
        DispatchQueue::main()->async([completion] { completion(std::nullopt); });
    }
    std::vector<std::pair<std::string, Bytes>> saved;
};

// The iCloud documents folder the previewer fetches from: every document is there.
class RecordingCloudSource : public CloudDocumentSource {
public:
    explicit RecordingCloudSource(std::string folder) : folder_(std::move(folder)) {}
    std::optional<NSURL> ubiquitousDocumentsDirectoryURL() override { return NSURL::fileURLWithPath(folder_); }
    void retrieveDocuemnt(const std::string& name, Handler handler) override {
        fetched.push_back(name);
        DispatchQueue::main()->async([handler, url = NSURL::fileURLWithPath(folder_ + "/" + name)] { handler(url); });
    }
    std::vector<std::string> fetched;

private:
    std::string folder_;
};

// A toolbar chart screen on a device where iCloud can be used.
class CloudChartHost : public ChartHostViewController {
protected:
    bool cloudAvailable() const override { return true; }
};

// The unit-test outcomes: Passed has class rows, Failed an empty child, Inconclusive none.
inline ChartInfoPtr outcomes(const std::string& passed = "Passed") {
    auto info = describe("Test Results", {{passed, 61.5}, {"Failed", "23.1"}, {"Inconclusive", 15.4}});
    auto classes = describe(passed, {{"Bridge.Tests.LogOn", 32}, {"Bridge.Tests.Tables", 18.6}, {"Export.Tests", 10.9}});
    classes->setYtitle("%");
    info->chartData()[0]->setChildChart(classes);
    info->chartData()[1]->setChildChart(describe("Failed", {}));
    return info;
}

class ChartScreenTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        installTheme();
        // Charts draw their colours from the theme's random source: the same sequence in
        // every run, but not one colour for every slice and bar.
        Theme::setRandomSource([random = std::make_shared<std::minstd_rand>(42)] { return long((*random)()); });
        MFMailComposeViewController::setCanSendMail(true);
        MFMailComposeViewController::clearComposedMails();
        UIStoryboard::mainStoryboard()->removeAll();
        UIStoryboard::mainStoryboard()->registerScene("FileBrowserViewController", [] { return std::make_shared<RecordingBrowser>(); });
        cloud = std::make_shared<RecordingCloud>();
        registerClass(Class<Object>::of<RecordingCloud>("CloudDocumentStore", [cloud = cloud] { return cloud; }));
        cloudSource = std::make_shared<RecordingCloudSource>(scratch() + "/iCloud/Documents");
        CloudDocumentSource::registerSource(cloudSource);
        ChartHostViewController1::registerDrillDownPresenter();
    }
    void TearDown() override {
        SimplePieChart::setDrillDownPresenter(nullptr);
        CloudDocumentSource::registerSource(nullptr);
        UIStoryboard::mainStoryboard()->removeAll();
        MFMailComposeViewController::clearComposedMails();
        ScreenHome::TearDown();
    }

    // A plain screen at the bottom of a navigation stack on the window: where the unit-test
    // results list would be.
    std::shared_ptr<UIViewController> showOpener(UIDriver& driver) {
        opener = std::make_shared<UIViewController>();
        opener->setTitle("Results");
        navigation = std::make_shared<UINavigationController>(opener);
        driver.setRoot(navigation);
        delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
        driver.settle();
        return opener;
    }
    // The screen pushed on the stack and settled, then given the chart.
    template <class Host>
    std::shared_ptr<Host> pushHost(UIDriver& driver, const PlotItemPtr& chart, std::shared_ptr<Host> host = std::make_shared<Host>()) {
        navigation->pushViewController(host, true);
        driver.settle();
        host->setPlotItem(chart);
        driver.settle();
        return host;
    }

    // The toolbar button of that id on the screen's toolbar, or nullptr.
    static UIView* toolbarButton(UIViewController& screen, std::int64_t id) {
        for (const UIBarButtonItemPtr& item : screen.toolbarItems())
            if (auto button = std::dynamic_pointer_cast<ImageButton>(item); button && button->tag() == id) return item->view();
        return nullptr;
    }
    static std::vector<std::int64_t> toolbarIds(UIViewController& screen) {
        std::vector<std::int64_t> ids;
        for (const UIBarButtonItemPtr& item : screen.toolbarItems())
            if (auto button = std::dynamic_pointer_cast<ImageButton>(item)) ids.push_back(button->tag());
        return ids;
    }
    // The file dialog the last toolbar action opened: the popup's on a tablet, the pushed
    // one on a phone.
    std::shared_ptr<RecordingBrowser> openDialog(BaseViewController& screen) {
        if (auto popup = screen.simplepopupController())
            if (auto* dialogs = dynamic_cast<UINavigationController*>(popup->viewController()))
                return std::dynamic_pointer_cast<RecordingBrowser>(dialogs->viewControllers().front());
        return std::dynamic_pointer_cast<RecordingBrowser>(navigation->topViewController());
    }

    std::shared_ptr<RecordingCloud> cloud;
    std::shared_ptr<RecordingCloudSource> cloudSource;
    std::shared_ptr<UIViewController> opener;
    std::shared_ptr<UINavigationController> navigation;
};
