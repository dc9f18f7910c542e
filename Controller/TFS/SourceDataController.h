#pragma once

// The data side of the TFS file viewer. It downloads the file of the row the viewer was opened
// from (source control, a changeset's changes, a label's items or a shelveset's changes), and
// for a file of source control checks it out (the text becomes editable), checks it in with
// the comment, or undoes the pending change (the last download comes back at once). Leaving
// the viewer while checked out with edits asks first, and the share button mails the text.
//
// What it knows of the file's state is what its own calls did: checked out from a successful
// check-out until a successful check-in or undo. A file whose text never arrived (its download
// refused, failed, unreadable, or answered without a text as its first value) is never checked
// out or in: a check-in would send only what was typed as the file's whole text. An empty file
// arrives as an empty text. The viewer hands itself to this data controller as a
// SourceEditor when it makes it. Main queue only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Controller/TFS/SourceEditor.h"
#include "bridge/SingleRequest.h"
#include "screens/BaseDataController.h"
#include "screens/Parent.h"

class SourceDataController : public BaseDataController {
public:
    // Confirmation tags: undo, check-in, check-out; leaving with edits.
    static constexpr std::int64_t undoTag = 19;
    static constexpr std::int64_t checkinTag = 20;
    static constexpr std::int64_t checkoutTag = 21;
    static constexpr std::int64_t leaveTag = 12;

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "SourceDataController"; }

    // The viewer this data controller serves; nullptr once it has gone. Not owned: the viewer
    // owns this data controller.
    std::shared_ptr<SourceEditor> editor() const { return editor_.lock(); }
    void setEditor(std::weak_ptr<SourceEditor> editor) { editor_ = std::move(editor); }

    // Downloads the file of the node's row by the screen it was opened from: any comment box
    // is hidden but for source control, whose files alone take version-control actions. An
    // unknown screen loads nothing.
    void loadData(const ParentPtr& parent) override;
    void loadSource();
    void loadChangesetSource();
    void loadLabelItemSource();
    void loadShelvesetSource();
    // The download needs the file's text as its first value: that is kept and shown. Any
    // other outcome before a text has arrived leaves the viewer without version-control
    // actions; after one, the text already shown stays.
    void loadSource(MutableArray parameters);
    // Whether a download has brought the file's text.
    bool textArrived() const { return downloaded_.has_value(); }

    // Buttons 21, 20 and 19: a confirmation, or why the action does not apply (a file whose
    // text has not arrived is not checked out or in, and sends nothing).
    void checkout(const Value& sender);
    void checkin(const Value& sender);
    void undo(const Value& sender);
    void ShowActionAlertView(std::int64_t tag);
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    void localCheckout();
    void localCheckin();
    void localUndo();

    void enableDisableEdit(bool enable);
    void hideComments();

    // The text as the body of a mail whose subject is the file's server path.
    void mailTouched(const Value& sender);
    // Back and home: at once, or after "Ok" when leaving would drop edits not checked in.
    void confirmLeaving(std::function<void()> leave);

    bool checkedOut() const { return checkedOut_; }
    // Checked out and the text differs from the last download.
    bool hasEditsNotCheckedIn() const;
    // The text of the last successful download, or what was checked in since; "" before one.
    std::string downloadedText() const { return downloaded_.value_or(""); }

private:
    std::shared_ptr<SourceDataController> strongSelf();
    ParentPtr parentNode() const;
    void setTitleFrom(const std::string& screenId, const std::string& column);
    // The version-control calls: [collection, device name, server path, more...].
    void sendVersionControl(const std::string& method, Array more,
                            std::function<void(SourceDataController&)> onSuccess);
    void homeTouched(const Value& sender);
    // True, after saying why, when the file's text has not arrived: nothing is sent then.
    bool refuseWithoutText() const;

    bool checkedOut_ = false;
    std::optional<std::string> downloaded_;
    std::function<void()> leave_;
    std::weak_ptr<SourceEditor> editor_;
};
