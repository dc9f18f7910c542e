#pragma once

// One file found by a metadata query: its folder and name, from which its URL, its hidden
// flag and its attributes are read. Immutable, so results may be shared between queues.

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/net/NSURL.h"

inline constexpr const char* NSMetadataItemFSNameKey = "kMDItemFSName";
inline constexpr const char* NSMetadataItemDisplayNameKey = "kMDItemDisplayName";
inline constexpr const char* NSMetadataItemPathKey = "kMDItemPath";
inline constexpr const char* NSMetadataItemURLKey = "kMDItemURL";
inline constexpr const char* NSMetadataItemFSSizeKey = "kMDItemFSSize";
inline constexpr const char* NSMetadataItemFSContentChangeDateKey = "kMDItemFSContentChangeDate";

class NSMetadataItem;
using NSMetadataItemPtr = std::shared_ptr<NSMetadataItem>;

class NSMetadataItem : public Object {
public:
    // The folder is shared by every item of one scan.
    NSMetadataItem(std::shared_ptr<const std::string> folder, std::string fileSystemName);

    std::string className() const override { return "NSMetadataItem"; }
    std::string description() const override;

    const std::string& fileSystemName() const { return name_; }
    std::string path() const { return *folder_ + "/" + name_; }
    NSURL URL() const { return NSURL::fileURLWithPath(path()); }
    // What the URL's hidden resource value says: the name begins with a dot.
    bool isHidden() const { return !name_.empty() && name_[0] == '.'; }

    // The name (file-system and display), the path, the URL's text, the size in bytes and the
    // content change date (read from the file when asked; Nil when it is gone); Nil for other
    // attributes.
    Value valueForAttribute(const std::string& attribute) const;

private:
    std::shared_ptr<const std::string> folder_;
    std::string name_;
};
