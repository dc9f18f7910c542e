/*
 * Caches the data source's answers, which readers reach through counts(), so marking them stale
 * costs nothing until the next read. beginBatch() loads the old counts, endBatch() hands back the
 * collected changes, and apply() checks those changes against a fresh ask.
 */
#include "platform/ui/ListCounts.h"

#include <algorithm>

std::vector<std::int64_t> ListCounts::ask() const {
    std::vector<std::int64_t> counts(std::size_t(std::max<std::int64_t>(0, sections_())));
    for (std::size_t s = 0; s < counts.size(); ++s) counts[s] = std::max<std::int64_t>(0, items_(std::int64_t(s)));
    return counts;
}

const std::vector<std::int64_t>& ListCounts::counts() {
    if (stale_) {
        // Cleared before asking, so a data source that reads the counts while answering gets the
        // old ones instead of recursing.
        stale_ = false;
        counts_ = ask();
    }
    return counts_;
}

std::int64_t ListCounts::numberOfSections() { return std::int64_t(counts().size()); }

std::int64_t ListCounts::numberOfItemsInSection(std::int64_t section) {
    const auto& all = counts();
    return section >= 0 && section < std::int64_t(all.size()) ? all[std::size_t(section)] : 0;
}

bool ListCounts::contains(const NSIndexPath& p) {
    return p.section() >= 0 && p.item() >= 0 && p.item() < numberOfItemsInSection(p.section());
}

void ListCounts::beginBatch() {
    if (depth_++ > 0) return;
    counts();
    batch_ = IndexPathUpdates{};
}

std::optional<IndexPathUpdates> ListCounts::endBatch() {
    // After two begins, the first end answers none and the second the changes; an unmatched end
    // leaves the depth at 0.
    if (depth_ == 0 || --depth_ > 0) return std::nullopt;
    IndexPathUpdates collected = std::move(batch_);
    batch_ = IndexPathUpdates{};
    return collected;
}

std::map<NSIndexPath, NSIndexPath> ListCounts::apply(const IndexPathUpdates& changes, const char* itemWord) {
    std::vector<std::int64_t> after = ask();
    std::map<NSIndexPath, NSIndexPath> moved = changes.apply(counts(), after, itemWord);
    // Adopted only after the check, so an exception from it skips the replacement.
    counts_ = std::move(after);
    stale_ = false;
    return moved;
}
