#pragma once

// The model: named entities, a version number and fetch request templates. The store keeps
// the model's name, version and version hash in its file; a file written by an earlier
// version is migrated when it is opened, one written by a later version or by a different
// model of the same version is refused.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/NSEntityDescription.h"
#include "platform/store/NSFetchRequest.h"

class NSManagedObjectModel {
public:
    NSManagedObjectModel(std::string name, std::int64_t versionNumber,
                         std::vector<std::shared_ptr<const NSEntityDescription>> entities);

    const std::string& name() const { return name_; }
    std::int64_t versionNumber() const { return versionNumber_; }
    const std::vector<std::shared_ptr<const NSEntityDescription>>& entities() const { return entities_; }
    std::shared_ptr<const NSEntityDescription> entityNamed(std::string_view name) const;

    // Hex SHA-256 of the entities' and attributes' names and kinds (order does not matter).
    const std::string& versionHash() const { return versionHash_; }

    void setFetchRequestTemplate(std::string name, NSFetchRequest request);
    // A copy of the template; std::nullopt when the model has none of that name.
    std::optional<NSFetchRequest> fetchRequestTemplateForName(std::string_view name) const;
    // A copy with the template's variables replaced from `variables`.
    std::optional<NSFetchRequest> fetchRequestFromTemplateWithName(std::string_view name, const Dictionary& variables) const;

private:
    std::string name_;
    std::int64_t versionNumber_;
    std::vector<std::shared_ptr<const NSEntityDescription>> entities_;
    std::map<std::string, NSFetchRequest, std::less<>> templates_;
    std::string versionHash_;
};

using NSManagedObjectModelPtr = std::shared_ptr<NSManagedObjectModel>;
