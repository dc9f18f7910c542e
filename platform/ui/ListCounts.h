#pragma once

// The counts a list works with (its sections and the items of each, asked from its data
// source and asked again after it is told they are stale) and the batches of changes made to
// them: begun, described and ended, nested batches joining the outermost, then checked
// against the data source's new counts. Shared by the table and the collection view.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/IndexPathUpdates.h"
#include "platform/ui/NSIndexPath.h"

class ListCounts {
public:
    // What the data source says (a negative count is none).
    using Sections = std::function<std::int64_t()>;
    using Items = std::function<std::int64_t(std::int64_t section)>;
    ListCounts(Sections sections, Items items) : sections_(std::move(sections)), items_(std::move(items)) {}
    // Counts from a list's data source, whichever it is when they are asked for.
    template <class List, class Source>
    static ListCounts asking(List& list, const std::weak_ptr<Source>& source, std::int64_t (Source::*sections)(List&),
                             std::int64_t (Source::*items)(List&, std::int64_t)) {
        return ListCounts(
            [&list, &source, sections] {
                auto s = source.lock();
                return s ? ((*s).*sections)(list) : 0;
            },
            [&list, &source, items](std::int64_t section) {
                auto s = source.lock();
                return s ? ((*s).*items)(list, section) : 0;
            });
    }

    // The data source is asked again at the next use.
    void setStale() { stale_ = true; }
    std::int64_t numberOfSections();
    std::int64_t numberOfItemsInSection(std::int64_t section);
    // Whether the index path names an item of the data.
    bool contains(const NSIndexPath& indexPath);
    const std::vector<std::int64_t>& counts();

    // A batch: the outermost begin starts it from the present counts; changes go into
    // batch(); the outermost end answers them.
    void beginBatch();
    bool inBatch() const { return depth_ > 0; }
    IndexPathUpdates& batch() { return batch_; }
    std::optional<IndexPathUpdates> endBatch();

    // Checks the changes against the data source's new counts, which become the counts, and
    // answers where each item that stays has gone; NSInternalInconsistencyException when they
    // do not add up. `itemWord` names items in its message ("row", "item").
    std::map<NSIndexPath, NSIndexPath> apply(const IndexPathUpdates& changes, const char* itemWord);

private:
    std::vector<std::int64_t> ask() const;

    Sections sections_;
    Items items_;
    std::vector<std::int64_t> counts_;
    bool stale_ = true;
    int depth_ = 0;
    IndexPathUpdates batch_;
};
