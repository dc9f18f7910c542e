#pragma once

// For a test that changes the language the strings tables are read in, or the bundle they are
// read from: while it lives, the language variables (LC_ALL, LC_MESSAGES, LANG) start unset;
// at its end they and the bundle's folder are as they were.

#include <optional>
#include <string>
#include <utility>
#include <vector>

class SavedLanguage {
public:
    SavedLanguage();
    ~SavedLanguage();
    SavedLanguage(const SavedLanguage&) = delete;
    SavedLanguage& operator=(const SavedLanguage&) = delete;

    // The bundle's folder when this began: the shipped one.
    const std::string& shippedResources() const { return resources_; }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> variables_;
    std::string resources_;
};
