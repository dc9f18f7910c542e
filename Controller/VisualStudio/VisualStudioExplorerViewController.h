#pragma once

// One level of the solution explorer: a grid screen of the "SCREEN_VISUALSTUDIO_EXPLORER"
// record on the explorer's own navigation controller, whose view the workspace lays over its
// own as a side panel. The root level lists the solution ("OpenSolution"); every deeper level
// the children of the row it was opened from ("GetSolutionChild"). Every level of one
// explorer has the workspace as its delegate.
//
// The panel's place is measured from the menu-bar entry the workspace first showed the
// explorer from: its superview's x, y and height, shared by every level. Main queue only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/VisualStudio/SolutionExplorerLevel.h"
#include "Controller/VisualStudio/VisualStudioExplorerProtocol.h"
#include "bridge/ResponseColumn.h"
#include "foundation/FileInfo.h"
#include "screens/MainCollectionViewController.h"

class VisualStudioExplorerDataController;
class VisualStudioExplorerViewController;
using VisualStudioExplorerViewControllerPtr = std::shared_ptr<VisualStudioExplorerViewController>;

class VisualStudioExplorerViewController : public MainCollectionViewController, public SolutionExplorerLevel {
public:
    // The panel's width on a tablet, and its border there.
    static constexpr double panelWidth = 400;
    static constexpr double borderWidth = 5;

    // The root level of the solution; the caller gives it its record, delegate and anchor.
    static VisualStudioExplorerViewControllerPtr initWithSolution(const FileInfoPtr& solution);

    std::string className() const override { return "VisualStudioExplorerViewController"; }
    VisualStudioExplorerViewControllerPtr explorerSelf() {
        return std::static_pointer_cast<VisualStudioExplorerViewController>(self());
    }
    std::shared_ptr<VisualStudioExplorerDataController> explorerData() const;

    // Set on the root level only; not owned.
    FileInfoPtr solution() const override { return solution_.lock(); }
    void setSolution(const FileInfoPtr& solution) { solution_ = solution; }
    // The workspace; not owned. Deeper levels get the delegate of the level that pushed them.
    std::shared_ptr<VisualStudioExplorerProtocol> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VisualStudioExplorerProtocol> delegate) { delegate_ = std::move(delegate); }

    // The data controller is handed the level.
    void initProperties() override;
    // The root shows the solution's name; a deeper level the Name of its row.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void orientationChanged() override;
    // The selection after a reload: the entry just added, none after a delete, none past
    // the rows.
    void afterLoad() override;

    // Hangs every level from the anchor's superview (read again at each layout), then lays the
    // panel out.
    void setupView(UIView* anchor);
    // The frame of the explorer's navigation controller view, set when it differs.
    void setupView();
    // The frame setupView gives the panel.
    CGRect panelFrame() const;

    bool isRootLevel() const override;
    Value openedFromRow() const override;
    std::vector<ResponseColumnPtr> openedFromColumns() const override;
    // A level of the "SCREEN_VISUALSTUDIO_EXPLORER" record asking "GetSolutionChild", on the
    // selected row's node, with this level's delegate.
    void openSelectedRow() override;
    void reloadWhenShown() override { setRefresh(true); }
    // The Id of the selected row, else of the row this level was opened from; none at the
    // root without a selection.
    std::optional<std::string> getSelectedId();
    // Whether the selected row (else the row this level was opened from) is a project, or
    // any row further up the chain of opened rows is.
    bool isProjectSelected();

    // The name forms of the add operations; the first two refuse silently where the
    // operation does not belong.
    void addSolutionFolder();
    void addFolder();
    void addNewProject();
    void addNewItem();

private:
    std::weak_ptr<FileInfo> solution_;
    std::weak_ptr<VisualStudioExplorerProtocol> delegate_;
};
