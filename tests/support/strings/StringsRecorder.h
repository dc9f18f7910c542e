#pragma once

// Records every key the application asks of its default strings table while it lives, and
// lists those the shipped English table (resources/Strings/en.json) lacks: a text missing
// there has no entry for a translator to start from. One recorder at a time; stop it before
// reading when other threads may still be asking.

#include <set>
#include <string>
#include <vector>

class StringsRecorder {
public:
    StringsRecorder();
    ~StringsRecorder();
    StringsRecorder(const StringsRecorder&) = delete;
    StringsRecorder& operator=(const StringsRecorder&) = delete;

    // Hears no more keys (the destructor does it too).
    void stop();

    // Every key asked, sorted.
    const std::set<std::string>& keys() const { return keys_; }
    // The keys asked that the English table of the source tree has no entry for, sorted.
    std::vector<std::string> missingFromEnglishTable() const;
    // The keys of that table.
    static std::set<std::string> englishKeys();

private:
    std::set<std::string> keys_;
};
