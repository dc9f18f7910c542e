/*
 * Browses folders on the bridge's host, one screen per folder level, and creates, renames and
 * deletes entries there. Each level's rows are read by column name; the folder a level shows is
 * the row picked on the level above, reached through the host's parent node and read with that
 * level's columns. Opening a folder pushes another level that takes over the dialog's settings,
 * while choosing or naming a file ends in the dialog's delegate. Changes go through sendFileCall,
 * which runs its follow-up step only after the bridge reports success.
 */
#include "screens/RemoteFileBrowserDataController.h"

#include <algorithm>

#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UINavigationController.h"
#include "screens/BaseViewController.h"
#include "screens/BridgeScreenData.h"
#include "screens/DataControllerHost.h"
#include "screens/DetailForm.h"
#include "screens/FileBrowserDialog.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr const char* fileManagerType = "DuzoRiriva.Service.FileManager";
constexpr const char* typeFile = "File";
// The values of lastClickedButton by which saveRow tells a new folder from a rename.
constexpr std::uint64_t addButton = 1;
constexpr std::uint64_t editButton = 2;

// The file flag of the rename and delete calls.
Value fileFlag(bool isFile) { return Value(isFile ? "Yes" : ""); }

// The form closes once the host has done what it asked, if it is still there.
std::function<void()> afterSaveOf(const std::shared_ptr<DetailForm>& sender) {
    // Held weakly, so that a call still under way does not keep a closed form alive.
    return [form = std::weak_ptr<DetailForm>(sender)] {
        if (auto strong = form.lock()) strong->afterSave();
    };
}

}  // namespace

const ActionTable& RemoteFileBrowserDataController::classActions() {
    static const ActionTable table =
        ActionTable::declare<RemoteFileBrowserDataController>(TableDataController::classActions())
            .action("fileBrowserParameters", &RemoteFileBrowserDataController::fileBrowserParameters)
            .action("saveTouched:", &RemoteFileBrowserDataController::saveTouched);
    return table;
}

std::shared_ptr<FileBrowserDialog> RemoteFileBrowserDataController::fileBrowserDialog() const {
    auto screen = host();
    return screen ? screen->fileBrowserDialog() : nullptr;
}

bool RemoteFileBrowserDataController::acceptsName(const std::string& name, const std::string& refusal) {
    if (isValidRemoteName(name)) return true;
    MessageHelper::ShowMessage(refusal, false);
    return false;
}

// Accepts a single path component only: "report.txt" passes, while "..", "a/b" and "C:" are
// refused, since they could lead out of the folder the name is joined to.
bool RemoteFileBrowserDataController::isValidRemoteName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would count
        // as control characters: 0xC3 would be -61, below 0x20. Unsigned, it is 195 and passes.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f;
    });
}

// ----- Rows -----

Value RemoteFileBrowserDataController::columnOf(const ResponseRow& row, const std::string& column,
                                                const BaseDataController& columnsOwner) const {
    // The columns must come from the controller that loaded the row, which for a parent node's row
    // is the level above and not this one.
    const ResponseTablePtr& shown = columnsOwner.table();
    return shown ? row.GetColumnValue(column, shown->Columns) : Value();
}

std::optional<RemoteFileBrowserDataController::Entry> RemoteFileBrowserDataController::entryOf(
    const Value& row, const BaseDataController& columnsOwner, bool needsType) const {
    auto responseRow = row.asObjectOf<ResponseRow>();
    if (!responseRow) return std::nullopt;
    const Value path = columnOf(*responseRow, "Path", columnsOwner);
    const Value type = columnOf(*responseRow, "Type", columnsOwner);
    // Path is looked at before Type and the first gap returns, so the user sees one message: with
    // both missing it names Path.
    for (const auto& [column, value] : {std::pair{"Path", &path}, std::pair{"Type", &type}}) {
        if (!value->isNone() || (!needsType && std::string_view(column) == "Type")) continue;
        MessageHelper::ShowMessage(LocalizedStrings::getMessageWithFormat("No value for %@.", {Value(column)}), false);
        return std::nullopt;
    }
    return Entry{textOf(columnOf(*responseRow, "Name", columnsOwner)), textOf(path), textOf(type) == typeFile};
}

std::optional<RemoteFileBrowserDataController::Entry> RemoteFileBrowserDataController::selectedEntry() const {
    auto grid = mainGridViewController();
    // No grid counts as no selection; either way the result is empty and no message is shown.
    const std::int64_t row = grid ? grid->selectedRow() : -1;
    if (row < 0) return std::nullopt;
    return entryOf(getRowData(std::uint64_t(row)), *this, true);
}

std::optional<RemoteFileBrowserDataController::Entry> RemoteFileBrowserDataController::shownFolder() const {
    auto controller = host();
    const ParentPtr node = controller ? controller->parent() : nullptr;
    BaseDataControllerPtr owner = node ? node->dataController() : nullptr;
    if (isFirstLevel() || !owner) {
        // A file or folder cannot go among the drives.
        MessageHelper::ShowMessage(LocalizedStrings::NoDrive(), false);
        return std::nullopt;
    }
    // Type may be missing here, because the callers use only the folder's name and path.
    return entryOf(node->data(), *owner, false);
}

// Tells the topmost list, where no folder is shown yet, from the levels below it. Without a
// navigation controller the level counts as the first.
bool RemoteFileBrowserDataController::isFirstLevel() const {
    auto controller = viewController();
    UINavigationController* navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation) return true;
    const auto& stack = navigation->viewControllers();
    // In a popup the dialog has a navigation controller of its own.
    if (DeviceHelper::isIPAD()) return stack.size() == 1;
    // With caller, dialog A and dialog B on the stack, A finds the caller below it, which has no
    // file dialog, and is the first level; B finds A and is not. The test for begin must come
    // before stepping back, as nothing lies below the first element.
    auto at = std::find(stack.begin(), stack.end(), controller);
    if (at == stack.end() || at == stack.begin()) return true;
    // On a phone the dialog is pushed on its caller's stack: the level below is either a
    // further file dialog or the caller.
    auto below = std::dynamic_pointer_cast<DataControllerHost>(*(at - 1));
    return !below || !below->fileBrowserDialog();
}

Value RemoteFileBrowserDataController::fileBrowserParameters() {
    auto dialog = fileBrowserDialog();
    // The start folder serves the first level; deeper down the picked row's path replaces it,
    // unless that row or its controller is gone.
    std::string folder = dialog ? dialog->startupDir() : std::string();
    if (!isFirstLevel()) {
        auto controller = host();
        const ParentPtr node = controller ? controller->parent() : nullptr;
        BaseDataControllerPtr owner = node ? node->dataController() : nullptr;
        auto row = node ? node->data().asObjectOf<ResponseRow>() : nullptr;
        if (row && owner) folder = textOf(columnOf(*row, "Path", *owner));
    }
    // The order matters to the receiver: folder first, then the default file name.
    return Value(Array{Value(folder), Value(dialog ? dialog->defaultFileName() : std::string())});
}

std::optional<std::string> RemoteFileBrowserDataController::getDynamicImage(std::uint64_t index) {
    auto row = getRowData(index).asObjectOf<ResponseRow>();
    if (!row) return std::nullopt;
    // Any type other than a file gets the folder picture.
    return std::string(textOf(columnOf(*row, "Type", *this)) == typeFile ? "workitems" : "adbuiltin");
}

std::shared_ptr<MenuGridData> RemoteFileBrowserDataController::getMenuGridData(std::uint64_t index) {
    auto tile = TableDataController::getMenuGridData(index);
    // Replaces the picture the base class chose, with an empty name when the index has no response
    // row.
    if (tile) tile->Image = getDynamicImage(index).value_or("");
    return tile;
}

std::optional<std::string> RemoteFileBrowserDataController::deleteMessage() {
    auto grid = mainGridViewController();
    const std::int64_t index = grid ? grid->selectedRow() : -1;
    auto row = index >= 0 ? getRowData(std::uint64_t(index)).asObjectOf<ResponseRow>() : nullptr;
    // With nothing selected the question is still built, with an empty name.
    return LocalizedStrings::Delete(row ? columnOf(*row, "Name", *this) : Value(""));
}

// ----- Choosing -----

void RemoteFileBrowserDataController::tapOnDisclosure(std::uint64_t) {
    // Works from the grid's selection and not from the index passed in, so the row must be
    // selected before this is called.
    std::optional<Entry> entry = selectedEntry();
    if (!entry) return;
    if (entry->isFile) {
        // An existing file is told by its full path, with no parent folder.
        closeFileBrowse(std::make_shared<FileInfo>(entry->name, false, nullptr, entry->path));
        return;
    }
    auto dialog = fileBrowserDialog();
    auto grid = mainGridViewController();
    if (!dialog || !grid) return;
    // The level is titled as its screen and data controller title it.
    grid->openFileBrowserLevel(SCREEN_REMOTE_FILE_BROWSER, "", [&](FileBrowserDialog& next) {
        // Each level has a dialog of its own, so whatever must survive the step down is copied
        // here. Passing on the same delegate lets a choice made at any depth reach the original
        // caller.
        next.setSaveDialog(dialog->saveDialog());
        next.setType(dialog->type());
        next.setFileBrowserDelegate(dialog->fileBrowserDelegate());
        // The default name is the host's name pattern; what the user typed shows in the field.
        next.setDefaultFileName(dialog->defaultFileName());
        next.setStartupDir(dialog->startupDir());
        next.setFileNameText(dialog->fileNameText());
    });
}

void RemoteFileBrowserDataController::closeFileBrowse(const FileInfoPtr& file) {
    auto dialog = fileBrowserDialog();
    if (!dialog) return;
    // Nothing is dismissed here: the delegate gets the dialog along with the file.
    if (auto delegate = dialog->fileBrowserDelegate()) delegate->fileBrowseCompleted(file, *dialog);
}

void RemoteFileBrowserDataController::saveTouched(const Value&) {
    auto dialog = fileBrowserDialog();
    if (!dialog) return;
    const std::string name = dialog->fileNameText();
    // The delegate saves at the folder joined with the name: it must stay in the folder.
    if (!acceptsName(name, LocalizedStrings::InvalidFileName())) return;
    // Asked only after the name has passed, so a bad name typed among the drives brings up one
    // message, not two.
    std::optional<Entry> folder = shownFolder();
    if (!folder) return;
    auto parentFolder = std::make_shared<FileInfo>(folder->name, true, nullptr, folder->path);
    // The file may not exist yet, so its own path is empty and the parent folder carries the
    // location, the reverse of what tapOnDisclosure sends.
    closeFileBrowse(std::make_shared<FileInfo>(name, false, parentFolder, ""));
}

void RemoteFileBrowserDataController::homeTouched(const Value&) {
    auto dialog = fileBrowserDialog();
    std::shared_ptr<FileBrowserProtocol> delegate = dialog ? dialog->fileBrowserDelegate() : nullptr;
    if (!delegate) return;
    // A delegate that is itself a screen closes the popup it presented; any other is asked through
    // the protocol.
    if (auto screen = std::dynamic_pointer_cast<BaseViewController>(delegate)) screen->dismissPopup();
    else delegate->dismissFileBrowserPopup();
}

// ----- Folders and entries -----

void RemoteFileBrowserDataController::addRow() {
    // Called for its check and its message: among the drives the form does not open at all.
    if (!shownFolder()) return;
    if (auto grid = mainGridViewController())
        grid->ShowDetail(Value(std::make_shared<FileInfo>("", true, nullptr, "")));
}

void RemoteFileBrowserDataController::editRow() {
    std::optional<Entry> entry = selectedEntry();
    auto grid = host();
    if (!entry || !grid) return;
    // The form gets a new object filled from the entry, so typing in it leaves the grid's row
    // alone until the host has renamed the item.
    grid->ShowDetail(Value(std::make_shared<FileInfo>(entry->name, !entry->isFile, nullptr, entry->path)),
                     Class<DetailForm>::named("DirectoryDetailViewController"), LocalizedStrings::getLocalizedString("Rename Item"));
}

void RemoteFileBrowserDataController::saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) {
    FileInfoPtr item = row.asObjectOf<FileInfo>();
    if (!item) return;
    // The same form data serves both cases, so only the last clicked button tells them apart;
    // after any other button nothing is sent.
    if (lastClickedButton() == addButton) addItem(item, sender);
    else if (lastClickedButton() == editButton) renameItem(item, sender);
}

void RemoteFileBrowserDataController::addItem(const FileInfoPtr& folder, const std::shared_ptr<DetailForm>& sender) {
    if (!acceptsName(folder->name(), LocalizedStrings::InvalidDirectory())) return;
    // Looked up again at saving time, since addRow keeps nothing of the folder it checked.
    std::optional<Entry> parentFolder = shownFolder();
    if (!parentFolder) return;
    sendFileCall("CreateDirectory", {Value(parentFolder->path), Value(folder->name())}, afterSaveOf(sender));
}

void RemoteFileBrowserDataController::renameItem(const FileInfoPtr& item, const std::shared_ptr<DetailForm>& sender) {
    if (!acceptsName(item->name(), LocalizedStrings::InvalidName())) return;
    // The form's item supplies only the new name; the old path and the file flag come from the row
    // selected when the form is saved.
    std::optional<Entry> entry = selectedEntry();
    if (!entry) return;
    sendFileCall("Rename", {Value(entry->path), Value(item->name()), fileFlag(entry->isFile)}, afterSaveOf(sender));
}

bool RemoteFileBrowserDataController::deleteRow() {
    std::optional<Entry> entry = selectedEntry();
    if (!entry) return false;
    std::weak_ptr<DataControllerHost> screen = host();
    // The rows are not touched here. The list is refreshed after the host confirms, and only if
    // the screen still exists.
    sendFileCall("Delete", {Value(entry->path), fileFlag(entry->isFile)}, [screen] {
        if (auto strong = screen.lock()) strong->refreshView();
    });
    // False even when the call was sent, because the entry is not yet gone at this point.
    return false;
}

// These are the columns the methods above read by name; Path and Type must have values for a
// selected row to be usable.
ReplyNeed RemoteFileBrowserDataController::pageNeed() const { return ReplyNeed::table({"Name", "Path", "Type"}); }

void RemoteFileBrowserDataController::sendFileCall(const std::string& method, Array parameters, std::function<void()> done) {
    // The change was made once the bridge says Success; what it said of it is told.
    BridgeCaller::InvokeAppSingle(
        fileManagerType, method, std::make_shared<Array>(std::move(parameters)), ReplyNeed::nothing(), host(),
        [done = std::move(done)](const BridgeResponsePtr& reply) {
            // A failure was told by the bridge client; nothing changes.
            SingleResponsePtr answer = reply ? reply->singleResponse : nullptr;
            if (!answer || !answer->Success) return;
            MessageHelper::ShowMessage(replySentence(*answer), false);
            // Reached only on success, so after a refusal the form is not closed and the typed
            // name can be corrected.
            done();
        },
        Value(), false);
}
