/*
 * Lists one folder of the documents tree and turns what the user does there into a chosen file, a
 * new folder or a removal. Rows are FileInfo objects in the base class's row list, and tiles,
 * columns, search and deletion all read them back from there. A disclosure tap on a file and the
 * Save button both end in closeFileBrowse, which closes the dialog and then tells its delegate.
 * Mode, delegate and typed name live in the dialog reached through the host, so without a dialog
 * nothing can be chosen.
 */
#include "screens/FileBrowserDataController.h"

#include "foundation/FileManager.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"
#include "platform/store/StringSearch.h"
#include "platform/ui/UINavigationController.h"
#include "screens/BaseViewController.h"
#include "screens/DetailForm.h"
#include "screens/FileBrowserDialog.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr double nameColumnWidth = 200;

// Adds a slash only where one is missing: "/docs" and "/docs/" with "a.txt" both give
// "/docs/a.txt". An empty folder gives the bare name, not a path from the root.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

Array fileRows(const std::vector<FileInfoPtr>& files) {
    Array rows;
    rows.reserve(files.size());
    for (const FileInfoPtr& file : files) rows.emplace_back(file);
    return rows;
}

}  // namespace

const ActionTable& FileBrowserDataController::classActions() {
    // Built once, on the first call, on top of the base class's table so that inherited actions
    // stay reachable. The string must match the one the Save button performs.
    static const ActionTable table = ActionTable::declare<FileBrowserDataController>(TableDataController::classActions())
                                         .action("saveTouched:", &FileBrowserDataController::saveTouched);
    return table;
}

std::shared_ptr<FileBrowserDialog> FileBrowserDataController::fileBrowserDialog() const {
    auto screen = host();
    return screen ? screen->fileBrowserDialog() : nullptr;
}

FileInfoPtr FileBrowserDataController::fileAt(std::uint64_t row) const { return getRowData(row).asObjectOf<FileInfo>(); }

FileInfoPtr FileBrowserDataController::selectedFile() const {
    auto grid = mainGridViewController();
    // No grid counts as no selection, so -1 is ruled out before the cast to unsigned, which would
    // turn it into a huge row number.
    const std::int64_t row = grid ? grid->selectedRow() : -1;
    return row >= 0 ? fileAt(std::uint64_t(row)) : nullptr;
}

FileInfoPtr FileBrowserDataController::shownFolder() const {
    auto controller = host();
    const ParentPtr node = controller ? controller->parent() : nullptr;
    // A parent node that carries something other than a FileInfo is treated like no node at all,
    // and the home directory stands in.
    if (auto folder = node ? node->data().asObjectOf<FileInfo>() : nullptr) return folder;
    return FileManager::getHomeDirectory();
}

// ----- Rows -----

void FileBrowserDataController::loadData(const ParentPtr& parent) {
    auto folder = parent ? parent->data().asObjectOf<FileInfo>() : nullptr;
    try {
        // The listing is built in full before replaceRows is entered, so an exception from the
        // file system leaves the current rows untouched.
        replaceRows(fileRows(folder ? FileManager::getChilds(folder) : FileManager::getHomeDirectoryContents()));
    } catch (const NSException& exception) {
        // The rows listed before stay.
        MessageHelper::ShowException(exception);
    }
}

std::shared_ptr<MenuGridData> FileBrowserDataController::getMenuGridData(std::uint64_t row) {
    FileInfoPtr file = fileAt(row);
    if (!file) return nullptr;
    auto tile = MenuGridData::initWithMenu(file->name(), getDynamicImage(row).value_or(""));
    tile->Data = Value(file);
    return tile;
}

std::optional<std::string> FileBrowserDataController::getDynamicImage(std::uint64_t row) {
    FileInfoPtr file = fileAt(row);
    if (!file) return std::nullopt;
    return std::string(file->isDir() ? "adbuiltin" : "workitems");
}

std::vector<double> FileBrowserDataController::columnWidths() { return {nameColumnWidth}; }

std::vector<std::string> FileBrowserDataController::columnHeaders() { return {LocalizedStrings::Name()}; }

Array FileBrowserDataController::columnValues(std::uint64_t row) {
    FileInfoPtr file = fileAt(row);
    return {Value(file ? file->name() : std::string())};
}

void FileBrowserDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    // The needle is folded once and kept in the predicate, with the same options as the names are
    // compared with; the two must stay equal for matches to hold. Rows that are not a FileInfo
    // drop out of the result.
    filterRows([needle = foldForComparison(text, caseAndDiacriticInsensitive)](const Value& row) {
        auto file = row.asObjectOf<FileInfo>();
        return file && containsFolded(file->name(), needle, caseAndDiacriticInsensitive);
    });
}

// ----- Choosing -----

void FileBrowserDataController::tapOnDisclosure(std::uint64_t) {
    // Works on the grid's selected row, not on the row passed in, so the selection must already be
    // on the tapped entry.
    FileInfoPtr file = selectedFile();
    if (!file) return;
    if (!file->isDir()) {
        closeFileBrowse(file);
        return;
    }
    auto dialog = fileBrowserDialog();
    auto grid = mainGridViewController();
    if (!dialog || !grid) return;
    // The lambda borrows the dialog pointer by reference, so it is valid only while this call
    // runs. It copies the settings by hand, as each level is a dialog of its own; a setting added
    // to the dialog that deeper levels need must be copied here too.
    grid->openFileBrowserLevel(SCREEN_FILE_BROWSER, file->name(), [&](FileBrowserDialog& level) {
        level.setSaveDialog(dialog->saveDialog());
        level.setFileBrowserDelegate(dialog->fileBrowserDelegate());
        // What the user typed travels down.
        level.setDefaultFileName(dialog->fileNameText());
    });
}

// Nothing is closed or reported unless the dialog, its screen and a live delegate are all there.
// The delegate is held only weakly by the dialog, and the shared pointer taken here keeps it alive
// until it has been told.
void FileBrowserDataController::closeFileBrowse(const FileInfoPtr& file) {
    auto dialog = fileBrowserDialog();
    auto level = host();
    auto levelController = viewController();
    if (!dialog || !level || !levelController) return;
    std::shared_ptr<FileBrowserProtocol> delegate = dialog->fileBrowserDelegate();
    if (!delegate) return;
    // Pushed (a phone) the dialog pops back to its caller's screen; in a popup the popup goes.
    const bool pushed = level->isInNavigationStack(levelController.get());
    // Fetched before anything closes, while the level is still on its stack.
    UINavigationController* navigation = levelController->navigationController();
    // Popping to the caller's screen removes all the folder levels above it in one step, however
    // deep the user went.
    auto closeOver = [&](const std::shared_ptr<UIViewController>& screen) {
        if (!screen) return;
        if (pushed) {
            if (navigation) navigation->popToViewController(screen.get(), true);
        } else if (auto base = std::dynamic_pointer_cast<BaseViewController>(screen)) {
            base->dismissPopup();
        }
    };
    // The delegate's kind decides who closes: a screen closes over itself, a data controller over
    // its screen, and only others are asked through the dismiss hooks. The hook without an
    // argument is tried only when the first answers false.
    if (auto screen = std::dynamic_pointer_cast<UIViewController>(delegate)) {
        closeOver(screen);
    } else if (auto data = std::dynamic_pointer_cast<BaseDataController>(delegate)) {
        closeOver(data->viewController());
    } else if (!delegate->dismissFileBrowserPopup(*dialog)) {
        delegate->dismissFileBrowserPopup();
    }
    // Told last, so a delegate that opens a screen or an alert of its own does so after the
    // closing was asked for. The local pointer to the dialog keeps its type and mode readable
    // here.
    delegate->fileBrowseCompleted(file, *dialog);
}

std::optional<std::string> FileBrowserDataController::typedFileName() const {
    auto dialog = fileBrowserDialog();
    if (!dialog) return std::nullopt;
    std::string name = dialog->fileNameText();
    if (!FileManager::isValidFileName(name)) {
        MessageHelper::ShowMessage(LocalizedStrings::InvalidFileName(), false);
        return std::nullopt;
    }
    return name;
}

void FileBrowserDataController::saveTouched(const Value&) {
    const std::optional<std::string> name = typedFileName();
    if (!name) return;
    FileInfoPtr folder = shownFolder();
    // The FileInfo only describes the target: false marks it as a file, and nothing is written
    // here. With "/docs" on screen and "a.sql" typed its path is "/docs/a.sql".
    closeFileBrowse(std::make_shared<FileInfo>(*name, false, folder, joinPath(folder->fullName(), *name)));
}

// ----- Folders -----

void FileBrowserDataController::addRow() {
    auto grid = mainGridViewController();
    if (!grid) return;
    // Name and path start empty; the form fills in the name, and saveRow checks it.
    grid->ShowDetail(Value(std::make_shared<FileInfo>("", true, shownFolder(), "")));
}

void FileBrowserDataController::saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) {
    FileInfoPtr folder = row.asObjectOf<FileInfo>();
    if (!folder) return;
    if (!FileManager::isValidFileName(folder->name())) {
        MessageHelper::ShowMessage(LocalizedStrings::InvalidDirectory(), false);
        return;
    }
    // Only a missing parent is filled in, so a folder made by addRow keeps the one it was given
    // even if another level is on screen by now. It has to be set before createDirectory, which
    // gets nothing but this object.
    if (!folder->parent()) folder->setParent(shownFolder());
    try {
        // It says itself when the folder is already there.
        if (!FileManager::createDirectory(folder)) return;
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return;
    }
    MessageHelper::ShowMessage(LocalizedStrings::FolderCreated(), false);
    // Reached only once the folder is made; each earlier return leaves the form open with what was
    // typed. The sender may be null, and then no form needs closing.
    if (sender) sender->afterSave();
}

std::optional<std::string> FileBrowserDataController::deleteMessage() {
    auto grid = mainGridViewController();
    const std::int64_t row = grid ? grid->selectedRow() : -1;
    // Reads the raw row instead of calling selectedFile, because a row that is a plain string must
    // be told apart from no selection.
    const Value selected = row >= 0 ? getRowData(std::uint64_t(row)) : Value();
    if (FileInfoPtr file = selected.asObjectOf<FileInfo>()) {
        // A folder goes with all it holds: the question says so.
        if (file->isDir()) return LocalizedStrings::getMessageWithFormat("Delete the folder %@ and everything in it?", {Value(file->name())});
        return LocalizedStrings::Delete(Value(file->name()));
    }
    // The cloud's rows are the file names.
    if (selected.isString()) return LocalizedStrings::Delete(selected);
    return std::nullopt;
}

bool FileBrowserDataController::deleteRow() {
    FileInfoPtr file = selectedFile();
    if (!file) return false;
    try {
        // The caller reloads on true, so false is returned both without a selection and after an
        // error, and the listed rows stay as they are.
        FileManager::removeFileInfo(file);
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return false;
    }
    return true;
}
