#pragma once

// The data controller of every TFS list. It answers
// - the lists' parameter methods (what each list asks the bridge for, read from the rows
//   selected up the navigation chain) and child-screen methods (a folder row opens the nested
//   list of the same kind, a file row the file viewer);
// - the toolbar: queue and stop a build, history and linked work items of the selected row,
//   undo or unlock a pending change, delete a workspace or one of its mappings, each
//   destructive one after a confirmation whose tag names it;
// - the work items: the form's lookups, opening the form, and the create and update calls.
// A value read from a row the bridge left it out of stops what needed it (ChainParameters):
// a list asks nothing, an action sends nothing.
//
// Main queue only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/TFS/WorkItem.h"
#include "Controller/TFS/WorkItemLookups.h"
#include "screens/SegueRequest.h"
#include "screens/TableDataController.h"

class TFSBridgeDataController;
using TFSBridgeDataControllerPtr = std::shared_ptr<TFSBridgeDataController>;

class TFSBridgeDataController : public TableDataController {
public:
    // Confirmation tags: the framework's delete, queue and stop a build, unlock and undo.
    static constexpr std::int64_t deleteTag = 3;
    static constexpr std::int64_t queueBuildTag = 14;
    static constexpr std::int64_t stopBuildTag = 15;
    static constexpr std::int64_t unlockTag = 18;
    static constexpr std::int64_t undoTag = 19;

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "TFSBridgeDataController"; }

    // ----- What a list asks: each answers the parameter list, Nil when a value is missing -----

    Value queryParameters();
    Value executeQueryParameters();
    Value workitemChangesetParameters();
    Value buildDetailParameters();
    Value buildChangesetParameters();
    Value changesParameters();
    Value changesetWorkItemParameters();
    Value pendingChangesParameters();
    Value labelItemsParameters();
    Value sourceControlParameters();
    Value shelvesetParameters();
    // A list whose parameter method lacks a value asks nothing.
    bool loadPageData(const Dictionary& request) override;

    // ----- Where a tapped row leads: a screen id, or Nil for nowhere -----
    // A file opens the viewer through the source segue, set on the tap's request.

    Value queryChildScreen();
    Value sourceControlChildScreen(const SegueRequestPtr& request);
    Value changesChildScreen();
    Value labelItemsChildScreen();
    Value shelvesetChangeseChildScreen(const SegueRequestPtr& request);

    // Source control shows folders and files apart; every other list its screen's image.
    std::optional<std::string> getDynamicImage(std::uint64_t row) override;
    bool implementsGetDynamicImage() const override { return true; }
    // A tap on a row keeps no row in action.
    void tapOnItem(std::uint64_t row) override {}

    // ----- Toolbar -----

    void startTouched(const Value& sender);
    void stopTouched(const Value& sender);
    void historyTouched(const Value& sender);
    void noteTouched(const Value& sender);
    void undoTouched(const Value& sender);
    void unlockTouched(const Value& sender);
    void ShowActionAlertView(std::int64_t tag);
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    void queueBuild();
    void stopBuild();
    // 19 undo ("S"), 18 unlock ("N").
    void UndoUnlock(std::int64_t tag);
    void deleteWorkspace();

    // ----- Work items -----

    void addRow() override;
    void editRow() override;
    // The work-item form on a new item (add) or the selected one (edit), on the four
    // work-item lists only.
    void showWorkItemScreen();
    // The mode of the form opened last: 1 add, 2 edit.
    std::uint64_t workItemMode() const { return workItemMode_; }
    // Checks the form's item and sends it; the form closes when the bridge took it.
    void saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) override;

    // The work-item form's lists, asked for before the form opened last is built; `ready` only
    // when every one a save needs came back.
    void fetchWorkItemLookups(std::function<void()> ready) { lookups_->fetch(std::move(ready)); }
    std::vector<std::string> getWorkItemTypes() const { return lookups_->workitemTypes(); }
    std::vector<std::string> getValidUsers() const { return lookups_->validUsers(); }
    std::vector<std::string> getAreas() const { return lookups_->areas(); }
    std::vector<std::string> getIterations() const { return lookups_->iterations(); }
    std::vector<std::string> getStates() const { return lookups_->states(); }
    std::vector<std::string> getReasons() const { return lookups_->reasons(); }

private:
    struct Navigation;

    std::string screenId() const;
    std::string parentScreenId() const;
    ParentPtr parentNode() const;
    std::shared_ptr<BridgeScreenData> screenRecord() const;
    std::shared_ptr<TFSBridgeDataController> strongSelf();
    bool hasSelectedRow() const;
    // The own screen's tapped row has "Folder" in the column.
    bool isFolder(const std::string& column) const;
    // Opens the child the table names for the current screen, else the record's own.
    void openInstead(const Navigation* table, std::size_t count);
    void confirm(const std::string& message, std::int64_t tag);
    void send(const std::string& service, const std::string& method, MutableArray parameters,
              std::function<void(TFSBridgeDataController&, const SingleResponse&)> onSuccess);
    void reloadList();

    std::shared_ptr<WorkItemLookups> lookups_ = std::make_shared<WorkItemLookups>();
    std::uint64_t workItemMode_ = 0;
};
