/*
 * Answers attribute lookups for one found file. Names, path and URL come from the stored folder
 * and name, without touching the disk.
 */
#include "platform/services/NSMetadataItem.h"

#include "platform/foundation/NSFileManager.h"

NSMetadataItem::NSMetadataItem(std::shared_ptr<const std::string> folder, std::string fileSystemName)
    : folder_(std::move(folder)), name_(std::move(fileSystemName)) {}

std::string NSMetadataItem::description() const { return "<NSMetadataItem: " + name_ + ">"; }

// Size and date are looked up on each call, so two calls may differ if the file was rewritten
// between them. An item outlives its file: the name and path still answer after a deletion.
Value NSMetadataItem::valueForAttribute(const std::string& attribute) const {
    if (attribute == NSMetadataItemFSNameKey || attribute == NSMetadataItemDisplayNameKey) return name_;
    if (attribute == NSMetadataItemPathKey) return path();
    if (attribute == NSMetadataItemURLKey) return URL().absoluteString();
    if (attribute == NSMetadataItemFSSizeKey || attribute == NSMetadataItemFSContentChangeDateKey) {
        const auto attributes = NSFileManager::defaultManager().attributesOfItemAtPath(path());
        if (!attributes) return Value();
        if (attribute == NSMetadataItemFSSizeKey) return Value(attributes->fileSize);
        return Value(attributes->fileModificationDate);
    }
    return Value();
}
