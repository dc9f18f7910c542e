#pragma once

// The file dialog over the cloud's "Documents" folder: one flat level of the cloud document
// store's files, listed as the store reports them (hidden files left out), each tile holding
// the file's metadata item. The dialog is a save dialog: a typed name that is new to the
// cloud is chosen (a FileInfo with that name and no parent), an existing one is refused.
// Rows are deleted through the store, behind the busy indicator.
//
// The first load binds the controller to the shared store as its one delegate; every load
// asks the store for a new list, which arrives through cloudFilesDidChange. Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/FileBrowserDataController.h"
#include "screens/cloud/CloudDocumentStore.h"

class CloudFileBrowserDataController : public FileBrowserDataController, public CloudDocumentStoreDelegate {
public:
    std::string className() const override { return "CloudFileBrowserDataController"; }

    // Asks the store for the list; the parent node is ignored (the tree is flat).
    void loadData(const ParentPtr& parent) override;
    // Only the visible items, each with its own name; the selection goes when its row does.
    void cloudFilesDidChange(const std::vector<NSMetadataItemPtr>& files, const std::vector<std::string>& fileNames) override;

    // The tile holds the row's metadata item (nil when none is listed under its name).
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    std::optional<std::string> getDynamicImage(std::uint64_t row) override;
    Array columnValues(std::uint64_t row) override;
    void searchData(const std::string& text) override;
    std::optional<std::int8_t> tilesButtons() override { return 1; }

    // Deletes the selected file through the store; false, as the store's next list replaces
    // the rows.
    bool deleteRow() override;
    // An empty or unusable name, or one the cloud has already, is refused with a message.
    void saveTouched(const Value& sender) override;

    const std::vector<NSMetadataItemPtr>& metadataList() const { return metadataList_; }
    CloudDocumentStorePtr cloudDocumentStore() const { return store_.lock(); }
    void setICloud(const CloudDocumentStorePtr& store) { store_ = store; }

protected:
    // The name the row shows; "" for a row past the end.
    std::string nameAt(std::uint64_t row) const;

private:
    std::vector<NSMetadataItemPtr> metadataList_;
    std::weak_ptr<CloudDocumentStore> store_;
    bool bound_ = false;
};
