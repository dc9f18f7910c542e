#pragma once

// The chart screen with a toolbar: the chart over the whole screen, drawn again when the
// device turns, and buttons to go home, save the chart's picture as a PNG file in the
// documents folder (or send it to iCloud, where iCloud can be used), mail it, and open a
// saved file. Popping the screen takes the chart down; a screen pushed over it does not.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIAlertView.h"
#include "reports/chartscreens/HostedChart.h"
#include "screens/BaseViewController.h"
#include "screens/FileBrowserProtocol.h"

class ChartHostViewController;
using ChartHostViewControllerPtr = std::shared_ptr<ChartHostViewController>;

class ChartHostViewController : public BaseViewController, public FileBrowserProtocol, public UIAlertViewDelegate {
public:
    // Its toolbar buttons; lastClickedButton holds the last of share (a mail), save and
    // send to iCloud.
    static constexpr std::uint32_t shareButton = 40;
    static constexpr std::uint32_t homeButton = 12;
    static constexpr std::uint32_t saveButton = 31;
    static constexpr std::uint32_t sendToCloudButton = 43;
    // The mail composer's recipient until the user types one.
    static constexpr const char* mailRecipient = "recipient@example.com";

    std::string className() const override { return "ChartHostViewController"; }
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    const PlotItemPtr& plotItem() const { return chart_.plotItem(); }
    // Makes this screen the chart's host, stores it and draws it; none draws nothing.
    void setPlotItem(PlotItemPtr plotItem);
    // Draws the chart over the view (loaded when needed) in the slate theme, animated.
    void renderChart();
    std::uint64_t lastClickedButton() const { return lastClickedButton_; }
    // The path (a local save) or cloud name (iCloud) of the file saved last.
    const std::string& lastSelectedFileName() const { return lastSelectedFileName_; }

    // The base's, then the toolbar: this screen answers home, save, share and, where iCloud
    // can be used, send to iCloud.
    void initProperties() override;
    // The base's (the toolbar comes), then the navigation bar goes.
    void viewWillAppear(bool animated) override;
    // Leaving the navigation stack takes the chart down and drops it; the navigation bar
    // comes back in any case.
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void orientationChanged() override;

    // Toolbar actions; the sender is the button.
    // The chart's picture as "chart.png" in a mail titled with the chart's title.
    void share(const Value& sender);
    void mail(const Value& sender);
    // The save dialog of the documents folder, of the iCloud documents, offering the
    // chart's title as a file name.
    void save(const Value& sender);
    void sendicloud(const Value& sender);
    void home(const Value& sender);

    // The name chosen in a save dialog: the picture is saved there, and the user is offered
    // to open it.
    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override;
    // "Open" (button 1) previews the saved file.
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;

protected:
    // Whether iCloud can be used: the application delegate's answer.
    virtual bool cloudAvailable() const;

private:
    ChartHostViewControllerPtr chartSelf() { return std::static_pointer_cast<ChartHostViewController>(self()); }
    // The PNG bytes of the picture of the chart's first graph; none when nothing is drawn.
    std::optional<Bytes> chartPicture();

    HostedChart chart_;
    std::uint64_t lastClickedButton_ = 0;
    std::string lastSelectedFileName_;
};
