/*
 * Picks a download by the screen the viewer was opened from, keeps the text that arrives in
 * downloaded_, and runs check-out, check-in and undo over the bridge. A version-control button
 * passes a guard, a confirmation alert and the alert's dismissal before one of the local methods
 * sends the call. checkedOut_ changes only in the success handler of such a call, which then
 * switches the viewer between editable and read-only. The two fields together decide whether
 * leaving would lose edits. The viewer is looked up afresh at each use, since it may have gone
 * while a reply or an alert was pending.
 */
#include "Controller/TFS/SourceDataController.h"

#include "Controller/TFS/TFSScreenIds.h"
#include "Controller/Windows/ActionCall.h"
#include "Controller/Windows/ChainParameters.h"
#include "bridge/BridgeLookup.h"
#include "bridge/ReplyContent.h"
#include "foundation/AlertViewHelper.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextView.h"
#include "screens/ScreenData.h"

// Extends the base controller's table, so selectors declared there keep working. The static is
// built on the first call and shared by every instance, which is why handlers get the controller
// passed in as self.
const ActionTable& SourceDataController::classActions() {
    using Self = SourceDataController;
    static const ActionTable table = ActionTable::declare<Self>(BaseDataController::classActions())
                                         .action("checkoutTouched:", &Self::checkout)
                                         .action("undoTouched:", &Self::undo)
                                         // The framework records no button for check-in.
                                         .action("checkin:",
                                                 [](Self& self, const Value& sender) {
                                                     // The confirmation tag doubles as the button number,
                                                     // so 20 is recorded before the handler runs.
                                                     self.setLastClickedButton(checkinTag);
                                                     self.checkin(sender);
                                                     return Value();
                                                 })
                                         .action("shareTouched:", &Self::mailTouched)
                                         .action("mailTouched:", &Self::mailTouched)
                                         .action("homeTouched:", &Self::homeTouched);
    return table;
}

// shared_from_this() needs an owning shared_ptr, so this cannot be used from a constructor or on
// an object held by value.
std::shared_ptr<SourceDataController> SourceDataController::strongSelf() {
    return std::static_pointer_cast<SourceDataController>(shared_from_this());
}

// Read from the viewer at each call rather than stored, so it is null once the viewer has gone.
ParentPtr SourceDataController::parentNode() const {
    auto viewer = host();
    return viewer ? viewer->parent() : nullptr;
}

// ----- Downloading -----

void SourceDataController::loadData(const ParentPtr& parent) {
    ScreenDataPtr from = parent ? parent->screen() : nullptr;
    const std::string id = from ? from->id : std::string();
    // Source control returns early to keep its comment box, which a check-in reads.
    if (id == SCREEN_TFS_SOURCE_CONTROL_ID) {
        loadSource();
        return;
    }
    // A row from one of these three screens starts its own download and then loses the comment
    // box. The final else returns before hideComments(), so an unknown origin changes nothing on
    // the page.
    if (id == SCREEN_TFS_CHANGESET_CHANGES_ID) loadChangesetSource();
    else if (id == SCREEN_TFS_LABEL_ITEMS_ID) loadLabelItemSource();
    else if (id == SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID) loadShelvesetSource();
    else return;
    hideComments();
}

void SourceDataController::setTitleFrom(const std::string& screenId, const std::string& column) {
    auto viewer = viewController();
    // A row without the column gives none, and the title the viewer set before calling loadData()
    // then stays.
    const Value title = getColumnValueInScreen(Value(screenId), column, parentNode());
    if (viewer && !title.isNone()) viewer->setTitle(title.stringValue());
}

void SourceDataController::loadSource() {
    // Builds the list for the one-argument overload, which does the sending. localUndo() calls
    // this too, to fetch the file again once its pending change is gone.
    setTitleFrom(SCREEN_TFS_SOURCE_CONTROL_ID, "Item");
    loadSource(ChainParameters(*this, parentNode())
                   .asText()
                   .column(SCREEN_TFS_COLLECTION_ID, "Id")
                   .column(SCREEN_TFS_SOURCE_CONTROL_ID, "ServerItem")
                   .value(Value(""))
                   .value(Value(""))
                   .value(Value(""))
                   .value(Value(""))
                   .take());
}

// Changes and label items name the changeset in differently spelled columns.
void SourceDataController::loadChangesetSource() {
    // Six values go out, as in the other three lists. Here the row's "Id" is second and its
    // "Changeset" third, where source control sends the server path second and no changeset.
    setTitleFrom(SCREEN_TFS_CHANGESET_CHANGES_ID, "Item");
    loadSource(ChainParameters(*this, parentNode())
                   .asText()
                   .column(SCREEN_TFS_COLLECTION_ID, "Id")
                   .column(SCREEN_TFS_CHANGESET_CHANGES_ID, "Id")
                   .column(SCREEN_TFS_CHANGESET_CHANGES_ID, "Changeset")
                   .value(Value(""))
                   .value(Value(""))
                   .value(Value(""))
                   .take());
}

void SourceDataController::loadLabelItemSource() {
    // The same positions as for a changeset's change, but the third value is read from "ChangeSet"
    // with a capital S. Sharing one spelling between the two methods would ask one of the screens
    // for the other's column.
    setTitleFrom(SCREEN_TFS_LABEL_ITEMS_ID, "Item");
    loadSource(ChainParameters(*this, parentNode())
                   .asText()
                   .column(SCREEN_TFS_COLLECTION_ID, "Id")
                   .column(SCREEN_TFS_LABEL_ITEMS_ID, "Id")
                   .column(SCREEN_TFS_LABEL_ITEMS_ID, "ChangeSet")
                   .value(Value(""))
                   .value(Value(""))
                   .value(Value(""))
                   .take());
}

void SourceDataController::loadShelvesetSource() {
    // The title is the short "FileName" while the request carries "ServerItem". The shelveset is
    // named by its own screen further up the chain: its name and owner go fifth and sixth.
    setTitleFrom(SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID, "FileName");
    loadSource(ChainParameters(*this, parentNode())
                   .asText()
                   .column(SCREEN_TFS_COLLECTION_ID, "Id")
                   .column(SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID, "ServerItem")
                   .value(Value(""))
                   .value(Value(""))
                   .column(SCREEN_TFS_SHELVESET_ID, "Name")
                   .column(SCREEN_TFS_SHELVESET_ID, "OwnerName")
                   .take());
}

void SourceDataController::loadSource(MutableArray parameters) {
    if (!parameters) return;
    // The reply may come after the viewer, and this controller with it, has been closed. A weak
    // pointer lets the object go in the meantime, and the late reply is then dropped.
    std::weak_ptr<SourceDataController> weak = strongSelf();
    // Every outcome comes back here: a refusal, a failure in transport, a reply that could not
    // be read or one that holds no text leaves the text unknown, and the viewer then offers
    // nothing that writes it.
    BridgeLookup::InvokeAppSingle(tfsService("Server"), "DownloadFile", std::move(parameters),
                                  ReplyNeed::text("The bridge's answer holds no text for this file."), host(), Value(0),
                                  [weak](const BridgeResponsePtr& response) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      // The optional is tested, not the string: an empty file
                                      // yields a present but empty text, counts as arrived and can
                                      // be checked out.
                                      if (std::optional<std::string> text = replyText(response)) {
                                          self->downloaded_ = *text;
                                          if (auto viewer = self->editor()) viewer->setSourceText(*text);
                                          return;
                                      }
                                      // A new download that failed after an undo leaves the last text known.
                                      if (self->textArrived()) return;
                                      // Reached only while no text has ever arrived, as
                                      // downloaded_ is never reset once set.
                                      if (auto viewer = self->editor()) viewer->showNotDownloaded();
                                  });
}

// ----- Version control -----

bool SourceDataController::refuseWithoutText() const {
    // False means the caller may go on. The version-control handlers call this first, so the user
    // reads the reason instead of a confirmation for a call that would not be sent.
    if (textArrived()) return false;
    MessageHelper::ShowMessage(
        LocalizedStrings::getLocalizedString("The file's text was not downloaded, so it cannot be checked out or in."), false);
    return true;
}

void SourceDataController::checkout(const Value&) {
    if (refuseWithoutText()) return;
    // A file already checked out gets a message; otherwise the alert carries tag 21, and
    // confirming it leads to localCheckout().
    if (checkedOut_) MessageHelper::ShowMessage(LocalizedStrings::CheckedOut(), false);
    else ShowActionAlertView(checkoutTag);
}

void SourceDataController::checkin(const Value&) {
    if (refuseWithoutText()) return;
    // The reverse test of checkout(): there must be a check-out made through this controller,
    // since checkedOut_ is not read from the server.
    if (checkedOut_) ShowActionAlertView(checkinTag);
    else MessageHelper::ShowMessage(LocalizedStrings::NotCheckedOut(), false);
}

void SourceDataController::undo(const Value&) {
    if (refuseWithoutText()) return;
    if (checkedOut_) ShowActionAlertView(undoTag);
    else MessageHelper::ShowMessage(LocalizedStrings::NotCheckedOut(), false);
}

void SourceDataController::ShowActionAlertView(std::int64_t tag) {
    // Turns the tag into the key of the question's word: 21 gives "Checkout", whose localised text
    // is put before the question mark. leaveTag has no word here, as confirmLeaving() shows its
    // own alert, so it ends at the next line.
    const char* word = tag == undoTag ? "Undo" : tag == checkinTag ? "Checkin" : tag == checkoutTag ? "Checkout" : nullptr;
    if (!word) return;
    // The tag travels with the alert and comes back in alertViewDidDismissWithButtonIndex(), which
    // uses it to choose the action.
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(),
                                        LocalizedStrings::getMessageWithFormat("%@?", {Value(LocalizedStrings::getLocalizedString(word))}),
                                        std::static_pointer_cast<UIAlertViewDelegate>(strongSelf()), tag);
}

void SourceDataController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    const std::int64_t tag = alertView.tag();
    // The pending step is taken out before the button is looked at, so a refusal drops it too and
    // a later alert cannot run a stale one. Holding it in a local also leaves leave_ empty while
    // the step runs.
    std::function<void()> leave = tag == leaveTag ? std::exchange(leave_, nullptr) : nullptr;
    // Index 1 is the confirming button; any other index leaves the file and the screen as they
    // are.
    if (buttonIndex != 1) return;
    switch (tag) {
    case undoTag:
        localUndo();
        break;
    case checkinTag:
        localCheckin();
        break;
    case checkoutTag:
        localCheckout();
        break;
    case leaveTag:
        if (leave) leave();
        break;
    default:
        break;
    }
}

void SourceDataController::sendVersionControl(const std::string& method, Array more,
                                              std::function<void(SourceDataController&)> onSuccess) {
    // The fixed values come first and the extra ones follow in the order given. CheckIn thus sends
    // five: collection, device name, server path, text, comment. CheckOut and UndoPendingChanges
    // send the first three alone.
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id")
        .value(Value(DeviceHelper::deviceName()))
        .column(SCREEN_TFS_SOURCE_CONTROL_ID, "ServerItem");
    for (Value& value : more) parameters.value(std::move(value));
    MutableArray list = parameters.take();
    // With no list nothing is sent, onSuccess does not run and checkedOut_ keeps its value.
    if (!list) return;
    // The controller is handed back to the handler as self, so the callbacks below capture
    // nothing.
    ActionCall::send<SourceDataController>(tfsService("Server"), method, std::move(list), host(), strongSelf(),
                                           [onSuccess = std::move(onSuccess)](SourceDataController& self, const SingleResponse&) {
                                               onSuccess(self);
                                           });
}

void SourceDataController::localCheckout() {
    // Asked again because this method is public and can be called without passing through
    // checkout().
    if (refuseWithoutText()) return;
    sendVersionControl("CheckOut", {}, [](SourceDataController& self) {
        MessageHelper::ShowMessage(LocalizedStrings::CheckedOutSuccess(), false);
        // The state changes only on success; after a failed call the text stays read-only and
        // checkin() and undo() still answer that the file is not checked out.
        self.checkedOut_ = true;
        self.enableDisableEdit(true);
    });
}

void SourceDataController::localCheckin() {
    // Text and comment live in the viewer alone, so without it there is nothing to check in.
    auto viewer = editor();
    if (!viewer || refuseWithoutText()) return;
    sendVersionControl("CheckIn", {Value(viewer->sourceText()), Value(viewer->commentText())}, [](SourceDataController& self) {
        MessageHelper::ShowMessage(LocalizedStrings::CheckedInSuccess(), false);
        // With this false and the text read-only, a new edit needs another check-out first.
        self.checkedOut_ = false;
        // What was checked in is what the file now holds.
        if (auto shown = self.editor()) self.downloaded_ = shown->sourceText();
        self.enableDisableEdit(false);
    });
}

void SourceDataController::localUndo() {
    sendVersionControl("UndoPendingChanges", {}, [](SourceDataController& self) {
        MessageHelper::ShowMessage(LocalizedStrings::UndoChangesCompleted(), false);
        // Cleared before the text is put back, so from here on hasEditsNotCheckedIn() is false and
        // leaving asks nothing.
        self.checkedOut_ = false;
        // The edits go at once; the new download replaces the text when it arrives.
        self.loadSource();
        if (auto viewer = self.editor()) viewer->setSourceText(self.downloadedText());
        self.enableDisableEdit(false);
    });
}

void SourceDataController::enableDisableEdit(bool enable) {
    if (auto viewer = editor()) viewer->enableEdit(enable);
}

void SourceDataController::hideComments() {
    if (auto viewer = editor()) viewer->hideComments();
}

// ----- Mail and leaving -----

void SourceDataController::mailTouched(const Value&) {
    auto viewer = editor();
    auto screen = viewController();
    if (!viewer || !screen) return;
    const std::string text = viewer->sourceText();
    // This tests what the viewer shows, so a download still under way gets the same message as an
    // empty file. Edits not yet checked in are mailed as they stand.
    if (text.empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::NoDataEmail(), false);
        return;
    }
    // The file's server path where its row has one, else its name.
    const Value path = ChainParameters::parentValue(parentNode(), "ServerItem");
    MailHelper::sendEmailTo("", path.isNone() ? screen->title() : path.stringValue(), text, screen);
}

bool SourceDataController::hasEditsNotCheckedIn() const {
    auto viewer = editor();
    // Both halves are needed: edits exist only after a check-out, and a check-out without typing
    // has nothing to lose. If "abc" was downloaded and "abcd" is shown, this is true; typing back
    // to "abc" makes it false again.
    return checkedOut_ && viewer && viewer->sourceText() != downloadedText();
}

void SourceDataController::confirmLeaving(std::function<void()> leave) {
    // Without edits the step runs before this method returns; otherwise it waits in leave_ for the
    // alert.
    if (!hasEditsNotCheckedIn()) {
        leave();
        return;
    }
    // Only one step is kept, so asking again before the alert is answered replaces the earlier
    // one.
    leave_ = std::move(leave);
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(),
                                        LocalizedStrings::getLocalizedString("Leave without checking in? Your changes will be lost."),
                                        std::static_pointer_cast<UIAlertViewDelegate>(strongSelf()), leaveTag);
}

void SourceDataController::homeTouched(const Value&) {
    // The step may be stored in this controller, which the viewer owns. A strong pointer to the
    // viewer inside it would be a cycle that keeps both alive while the alert is open.
    std::weak_ptr<UIViewController> weak = viewController();
    confirmLeaving([weak] {
        auto viewer = weak.lock();
        if (UINavigationController* navigation = viewer ? viewer->navigationController() : nullptr)
            navigation->popToRootViewControllerAnimated(true);
    });
}
