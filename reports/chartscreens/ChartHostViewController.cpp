/*
 * Shows one chart under a toolbar and turns toolbar actions into mail, files and navigation.
 * Drawing goes through chart_, which also redraws when the view's size changes while the screen is
 * shown. A save runs in steps: the action records its button and opens a file browser,
 * fileBrowseCompleted saves the picture and remembers the name, and the alert's answer opens that
 * file. lastClickedButton_ and lastSelectedFileName_ carry the state between these steps.
 */
#include "reports/chartscreens/ChartHostViewController.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/MailHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/foundation/ActionTable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "reports/export/ExportFileName.h"
#include "toolkit/QuorPreviewController.h"

const ActionTable& ChartHostViewController::classActions() {
    static const ActionTable table = ActionTable::declare<ChartHostViewController>(Object::classActions())
                                         .action("share:", &ChartHostViewController::share)
                                         .action("mail:", &ChartHostViewController::mail)
                                         .action("save:", &ChartHostViewController::save)
                                         .action("sendicloud:", &ChartHostViewController::sendicloud)
                                         .action("home:", &ChartHostViewController::home);
    return table;
}

// ----- The chart -----

void ChartHostViewController::setPlotItem(PlotItemPtr plotItem) {
    // The host is set before the chart is stored, because storing it draws it at once.
    if (plotItem) plotItem->setHostViewController(self());
    chart_.setPlotItem(std::move(plotItem), *view());
}

void ChartHostViewController::renderChart() { chart_.render(*view()); }

void ChartHostViewController::viewDidLayoutSubviews() { chart_.viewLaidOut(*view()); }

void ChartHostViewController::orientationChanged() {
    BaseViewController::orientationChanged();
    // Redraws even if the size is unchanged; a later layout pass draws again only if the view's
    // size has changed since.
    renderChart();
}

std::optional<Bytes> ChartHostViewController::chartPicture() {
    const PlotItemPtr& chart = plotItem();
    return chart ? UIImagePNGRepresentation(chart->imageRepresentation(0)) : std::nullopt;
}

// ----- Life cycle -----

bool ChartHostViewController::cloudAvailable() const { return QuorAppDelegate::ApplicationDelegate()->cloudAvailable(); }

void ChartHostViewController::initProperties() {
    BaseViewController::initProperties();
    BitManagerPtr buttons = BitManager::createButtonVector({shareButton, homeButton, saveButton});
    if (cloudAvailable()) buttons->setBit(sendToCloudButton);
    toolBar()->setButtonBits(std::move(buttons));
    toolBar()->setDelegate(self());
}

void ChartHostViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (UINavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(true);
    chart_.setShown(true);
}

void ChartHostViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    chart_.setShown(false);
    if (disappearedOnPop()) {
        // setPlotItem(nullptr) takes the chart down once more before letting go of it, so
        // killGraph has to bear a second call with nothing drawn.
        if (plotItem()) plotItem()->killGraph();
        setPlotItem(nullptr);
    }
    // Runs for a push as well as a pop; viewWillAppear hides the bar again on return.
    if (UINavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(false);
}

// ----- Toolbar -----

void ChartHostViewController::share(const Value&) {
    std::optional<Bytes> picture = chartPicture();
    if (!picture) return;
    // Recorded after the check, so a tap with no picture leaves the last button as it was.
    lastClickedButton_ = shareButton;
    MailHelper::sendEmailToWithFile(mailRecipient, plotItem()->title(), *picture, "image/png", "chart.png", self());
}

void ChartHostViewController::mail(const Value& sender) { share(sender); }

void ChartHostViewController::save(const Value&) {
    if (!plotItem()) return;
    lastClickedButton_ = saveButton;
    showLocalFileBrowser(true, ExportFileName::forTitle(plotItem()->title(), "png"), "png", "", LocalizedStrings::Save(),
                         chartSelf());
}

void ChartHostViewController::sendicloud(const Value&) {
    if (!plotItem()) return;
    lastClickedButton_ = sendToCloudButton;
    showCloudFileBrowser(true, ExportFileName::forTitle(plotItem()->title(), "png"), "png", "", LocalizedStrings::Save(),
                         chartSelf());
}

void ChartHostViewController::home(const Value&) {
    // Goes back by one screen, not to the bottom of the stack; viewWillDisappear then takes the
    // chart down.
    if (UINavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ----- Saving -----

void ChartHostViewController::fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog&) {
    // The picture is made now, not when the dialog opened, so a redraw in between is what gets
    // saved.
    std::optional<Bytes> picture = chartPicture();
    if (!file || !picture) return;
    // Anything but a cloud save is written where the user chose, by its full path.
    const bool iCloud = lastClickedButton_ == sendToCloudButton;
    // The button recorded when the dialog opened picks the form of the name: a cloud save keeps
    // the bare name, such as "Sales.png", a local one the whole path.
    lastSelectedFileName_ = iCloud ? file->name() : file->fullName();
    saveFile(lastSelectedFileName_, *picture, iCloud, true, chartSelf(), nullptr);
}

void ChartHostViewController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    if (buttonIndex != 1) return;
    // Needs lastSelectedFileName_ as the save left it. The alert's tag, not lastClickedButton_,
    // tells a cloud file from a local one, as a mail may have changed the button since.
    QuorPreviewController::createPreviewController(lastSelectedFileName_, alertView.tag() == savedToCloudAlertTag, self());
}
