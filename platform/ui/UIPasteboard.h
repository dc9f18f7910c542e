#pragma once

// The pasteboard, in memory: what copy puts there, paste takes from. Its change count goes
// up with every write.

#include <optional>
#include <string>
#include <vector>

class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    // The first string, if any.
    std::optional<std::string> string() const;
    void setString(std::string text);
    const std::vector<std::string>& strings() const { return strings_; }
    void setStrings(std::vector<std::string> strings);
    bool hasStrings() const { return !strings_.empty(); }
    long changeCount() const { return changeCount_; }

private:
    UIPasteboard() = default;
    std::vector<std::string> strings_;
    long changeCount_ = 0;
};
