/*
 * Keeps one shared list of strings and raises a counter on each write, even when the same text is
 * stored again or the list is emptied.
 */
#include "platform/ui/UIPasteboard.h"

UIPasteboard& UIPasteboard::generalPasteboard() {
    static UIPasteboard board;
    return board;
}

std::optional<std::string> UIPasteboard::string() const {
    if (strings_.empty()) return std::nullopt;
    return strings_.front();
}

void UIPasteboard::setString(std::string text) {
    strings_ = {std::move(text)};
    ++changeCount_;
}

void UIPasteboard::setStrings(std::vector<std::string> strings) {
    strings_ = std::move(strings);
    ++changeCount_;
}
