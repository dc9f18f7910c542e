#pragma once

// What the workspace's command sets (solution, build, lists) ask of the screen they work on:
// the open solution and its explorer, the tab strip, popups and file browsers, and calls of
// the machine's service. The screen owns the command sets; a reply reaches a set only while
// its screen is alive, through the weak reference below.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Controller/VisualStudio/ReflectorProtocol.h"
#include "Controller/VisualStudio/SourceContentViewController.h"
#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "bridge/BridgeResponse.h"
#include "bridge/ReplyNeed.h"
#include "foundation/FileInfo.h"
#include "screens/MultiTabView.h"

class BaseViewController;
class BridgeCallerProtocol;
class VisualStudioExplorerViewController;

class VisualStudioWorkspace {
public:
    static constexpr const char* service = "Dornvale.Bridge.VisualStudio.Service";

    virtual ~VisualStudioWorkspace() = default;

    virtual std::weak_ptr<VisualStudioWorkspace> weakWorkspace() = 0;
    // The screen itself: its navigation stack, its view, its popups.
    virtual BaseViewController& screenController() = 0;

    // ----- The solution and its explorer -----

    // The open solution; nullptr while none is.
    virtual const FileInfoPtr& solution() const = 0;
    // The level on top of the explorer's stack; nullptr without an explorer.
    virtual std::shared_ptr<VisualStudioExplorerViewController> currentExplorer() const = 0;
    // How many levels the explorer's stack holds; 0 without an explorer.
    virtual std::size_t explorerDepth() const = 0;
    virtual void hideExplorer() = 0;
    // Drops the explorer and shows a new one of that solution.
    virtual void showSolution(const FileInfoPtr& file) = 0;
    // Closes the solution and its explorer at once, kept aside until the machine has answered.
    virtual void putSolutionAside() = 0;
    // Gives the solution put aside back; not when another was opened meanwhile.
    virtual void restoreClosedSolution() = 0;
    virtual void forgetClosedSolution() = 0;
    // The "Id" of the row the explorer level on top was opened from; "" on the root.
    std::string containerId() const;
    // The row selected on the explorer level on top; "" when none is.
    std::string selectedId() const;

    // ----- Tabs -----

    // Selects the first tab that passes the test; false when none does.
    virtual bool selectTab(const std::function<bool(const TabPagePtr&)>& test) = 0;
    virtual void addPage(const UIViewControllerPtr& page, const std::string& title) = 0;
    virtual SourceContentViewControllerPtr addSourcePage(const std::string& text, const std::string& title,
                                                         const std::string& path, const std::string& itemId,
                                                         const SyntaxHighlightPtr& syntax) = 0;
    // Closes every tab.
    virtual void closeTabs() = 0;
    // Runs the action now when no source tab has unsaved edits; otherwise asks first.
    virtual void confirmDiscardingEdits(std::function<void()> action) = 0;

    // ----- Dialogs and calls -----

    virtual void dismissPopup() = 0;
    // The machine's file browser; its answer comes back to the screen.
    virtual void browseFiles(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                             const std::string& startupdir, const std::string& title) = 0;
    // What shows a member's decompiled source (the object browser's delegate).
    virtual std::weak_ptr<ReflectorProtocol> decompiler() = 0;
    // The screen as the delegate of its calls.
    virtual std::shared_ptr<BridgeCallerProtocol> bridgeDelegate() = 0;
    // One call of the service, the token first, the screen as delegate unless another is
    // given; the handler hears only replies with Success that hold what the call needs.
    void call(const std::string& method, Array parameters, ReplyNeed need, std::function<void(const BridgeResponsePtr&)> onSuccess,
              std::shared_ptr<BridgeCallerProtocol> delegate = nullptr);
};
