#pragma once

// The application bundle: the resources/ folder shipped with the program, and Info.json with
// the bundle's version, display name and executable name.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class NSBundle {
public:
    static NSBundle& mainBundle();

    // resources/ next to the executable (an installed or built tree), else the source tree's.
    // STELVANE_RESOURCES overrides both.
    const std::string& resourcePath() const { return resourcePath_; }
    // Full path of "<name>.<type>" (type may be empty), searched in the resource folder and,
    // when given, a subfolder of it; std::nullopt when there is no such file.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subdirectory = "") const;
    // Info.json as a dictionary (empty when missing or unreadable).
    const Dictionary& infoDictionary() const { return info_; }
    Value objectForInfoDictionaryKey(const std::string& key) const { return info_.get(key); }

    // Tests point the bundle at a fixture folder.
    void setResourcePath(std::string path);

private:
    NSBundle();
    void loadInfo();

    std::string resourcePath_;
    Dictionary info_;
};
