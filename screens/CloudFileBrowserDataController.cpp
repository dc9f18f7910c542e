#include "screens/CloudFileBrowserDataController.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/store/StringSearch.h"
#include "screens/FileBrowserDialog.h"

namespace {

constexpr const char* fileImage = "workitems";

}  // namespace

std::string CloudFileBrowserDataController::nameAt(std::uint64_t row) const {
    const Value value = getRowData(row);
    return value.isString() ? value.asString() : std::string();
}

// ----- Rows -----

void CloudFileBrowserDataController::loadData(const ParentPtr&) {
    if (!bound_) {
        bound_ = true;
        CloudDocumentStorePtr store = CloudDocumentStore::sharedCloud();
        store_ = store;
        store->setDelegate(std::dynamic_pointer_cast<CloudDocumentStoreDelegate>(shared_from_this()));
        metadataList_.clear();
    }
    // Signed out the store sends nothing, and the rows stay as they were.
    if (CloudDocumentStorePtr store = store_.lock()) store->updateFiles();
}

void CloudFileBrowserDataController::cloudFilesDidChange(const std::vector<NSMetadataItemPtr>& files,
                                                         const std::vector<std::string>&) {
    // The names list hidden files after the items; each row is built from its own item, so a
    // tile never carries another file's item.
    std::vector<NSMetadataItemPtr> items;
    Array names;
    items.reserve(files.size());
    names.reserve(files.size());
    for (const NSMetadataItemPtr& item : files) {
        if (!item || item->isHidden()) continue;
        items.push_back(item);
        names.emplace_back(item->fileSystemName());
    }
    metadataList_ = std::move(items);
    replaceRows(std::move(names));
    auto grid = mainGridViewController();
    if (!grid) return;
    if (std::uint64_t(grid->selectedRow()) >= count()) grid->setSelectedRow(-1);
    grid->refreshGrid();
}

std::shared_ptr<MenuGridData> CloudFileBrowserDataController::getMenuGridData(std::uint64_t row) {
    const std::string name = nameAt(row);
    auto tile = MenuGridData::initWithMenu(name, fileImage);
    // Found by name, as a search shows a subset of the rows.
    for (const NSMetadataItemPtr& item : metadataList_) {
        if (item->fileSystemName() != name) continue;
        tile->Data = Value(item);
        break;
    }
    return tile;
}

std::optional<std::string> CloudFileBrowserDataController::getDynamicImage(std::uint64_t) { return std::string(fileImage); }

Array CloudFileBrowserDataController::columnValues(std::uint64_t row) { return {Value(nameAt(row))}; }

void CloudFileBrowserDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    filterRows([needle = foldForComparison(text, caseAndDiacriticInsensitive)](const Value& row) {
        return row.isString() && containsFolded(row.asString(), needle, caseAndDiacriticInsensitive);
    });
}

// ----- Delete and save -----

bool CloudFileBrowserDataController::deleteRow() {
    auto grid = mainGridViewController();
    CloudDocumentStorePtr store = store_.lock();
    const std::int64_t selected = grid ? grid->selectedRow() : -1;
    const std::string name = selected >= 0 ? nameAt(std::uint64_t(selected)) : std::string();
    if (!store || name.empty()) return false;
    auto screen = grid ? host() : nullptr;
    if (screen) screen->showHud();
    std::weak_ptr<CloudFileBrowserDataController> weak =
        std::static_pointer_cast<CloudFileBrowserDataController>(shared_from_this());
    std::weak_ptr<DataControllerHost> weakScreen = screen;
    // The store deletes off the main queue, shows an error itself and answers exactly once on
    // the main queue, signed out too, so the indicator always goes.
    store->deleteDocument(name, [weak, weakScreen](const std::optional<NSError>&) {
        if (auto screen = weakScreen.lock()) screen->hideHud();
        auto self = weak.lock();
        auto grid = self ? self->mainGridViewController() : nullptr;
        if (!grid) return;
        // The row's highlight goes with the selection, also when the file stays.
        grid->setSelectedRow(-1);
        grid->refreshGrid();
    });
    return false;
}

void CloudFileBrowserDataController::saveTouched(const Value&) {
    const std::optional<std::string> name = typedFileName();
    if (!name) return;
    CloudDocumentStorePtr store = store_.lock();
    if (!store) store = CloudDocumentStore::sharedCloud();
    // Files in the cloud are never replaced through this dialog.
    auto dialog = fileBrowserDialog();
    if (dialog && dialog->saveDialog() && store->doesFileExistInCloud(*name)) {
        MessageHelper::ShowMessage(LocalizedStrings::FileAlreadyExists(), false);
        return;
    }
    closeFileBrowse(std::make_shared<FileInfo>(*name, false, nullptr, ""));
}
