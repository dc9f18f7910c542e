/*
 * Keeps the shown pages in one vector with the index of the current one, which is -1 while there
 * is none. Lookups count from that index, and the web view changes it through push and moveTo.
 */
#include "platform/web/WKBackForwardList.h"

#include <algorithm>

WKBackForwardListItemPtr WKBackForwardList::itemAtIndex(int index) const {
    const long position = long(current_) + index;
    if (current_ < 0 || position < 0 || position >= long(items_.size())) return nullptr;
    return items_[std::size_t(position)];
}

std::vector<WKBackForwardListItemPtr> WKBackForwardList::backList() const {
    if (current_ <= 0) return {};
    return {items_.begin(), items_.begin() + current_};
}

std::vector<WKBackForwardListItemPtr> WKBackForwardList::forwardList() const {
    if (current_ < 0) return {};
    return {items_.begin() + current_ + 1, items_.end()};
}

void WKBackForwardList::push(WKBackForwardListItemPtr item) {
    // With four items and the second current, the last two go; at -1 the list is empty and nothing
    // does.
    items_.erase(items_.begin() + (current_ + 1), items_.end());
    items_.push_back(std::move(item));
    current_ = int(items_.size()) - 1;
}

void WKBackForwardList::moveTo(const WKBackForwardListItemPtr& item) {
    auto found = std::find(items_.begin(), items_.end(), item);
    if (found != items_.end()) current_ = int(found - items_.begin());
}
