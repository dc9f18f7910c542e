#pragma once

// What to fetch: an entity, an optional condition and order, a limit, and what form the
// results take. A value type; templates of the model hand out copies.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/NSPredicate.h"
#include "platform/store/NSSortDescriptor.h"

enum class NSFetchRequestResultType {
    ManagedObject,  // the records themselves
    Dictionary,     // one dictionary per row with the properties to fetch (saved state only)
};

class NSFetchRequest {
public:
    NSFetchRequest() = default;
    explicit NSFetchRequest(std::string entityName) : entityName_(std::move(entityName)) {}
    static NSFetchRequest fetchRequestWithEntityName(std::string entityName) { return NSFetchRequest(std::move(entityName)); }

    const std::string& entityName() const { return entityName_; }
    void setEntityName(std::string name) { entityName_ = std::move(name); }

    const std::optional<NSPredicate>& predicate() const { return predicate_; }
    void setPredicate(std::optional<NSPredicate> predicate) { predicate_ = std::move(predicate); }

    const std::vector<NSSortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::vector<NSSortDescriptor> sortDescriptors) { sortDescriptors_ = std::move(sortDescriptors); }

    // 0: no limit.
    std::size_t fetchLimit() const { return fetchLimit_; }
    void setFetchLimit(std::size_t limit) { fetchLimit_ = limit; }

    // 0: every record is loaded at once. Otherwise the records come back as faults whose
    // values are loaded this many at a time, when the first of them is read.
    std::size_t fetchBatchSize() const { return fetchBatchSize_; }
    void setFetchBatchSize(std::size_t size) { fetchBatchSize_ = size; }

    // NO: the records come back as faults, loaded one by one when read.
    bool includesPropertyValues() const { return includesPropertyValues_; }
    void setIncludesPropertyValues(bool value) { includesPropertyValues_ = value; }

    // YES (the default): unsaved inserts, edits and deletions of the context count.
    bool includesPendingChanges() const { return includesPendingChanges_; }
    void setIncludesPendingChanges(bool value) { includesPendingChanges_ = value; }

    NSFetchRequestResultType resultType() const { return resultType_; }
    void setResultType(NSFetchRequestResultType type) { resultType_ = type; }

    // Attribute names of dictionary results; empty: all of them.
    const std::vector<std::string>& propertiesToFetch() const { return propertiesToFetch_; }
    void setPropertiesToFetch(std::vector<std::string> names) { propertiesToFetch_ = std::move(names); }

    bool returnsDistinctResults() const { return returnsDistinctResults_; }
    void setReturnsDistinctResults(bool value) { returnsDistinctResults_ = value; }

private:
    std::string entityName_;
    std::optional<NSPredicate> predicate_;
    std::vector<NSSortDescriptor> sortDescriptors_;
    std::size_t fetchLimit_ = 0;
    std::size_t fetchBatchSize_ = 0;
    bool includesPropertyValues_ = true;
    bool includesPendingChanges_ = true;
    NSFetchRequestResultType resultType_ = NSFetchRequestResultType::ManagedObject;
    std::vector<std::string> propertiesToFetch_;
    bool returnsDistinctResults_ = false;
};
