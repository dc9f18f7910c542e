/*
 * Collects the keys asked of the localized strings through a recorder callback and compares them
 * with the keys of the English JSON table, read afresh from the source tree at each comparison.
 */
#include "tests/support/strings/StringsRecorder.h"

#include <fstream>
#include <iterator>

#include "foundation/LocalizedStrings.h"
#include "tests/support/TemporaryDirectory.h"

// The callback holds a bare pointer to this object, so it has to be unregistered before the object
// goes, which the destructor sees to.
StringsRecorder::StringsRecorder() {
    // Called with the tables locked, so the set is never written by two threads at once.
    LocalizedStrings::setKeyRecorder([this](const std::string& key) { keys_.insert(key); });
}

StringsRecorder::~StringsRecorder() { stop(); }

void StringsRecorder::stop() { LocalizedStrings::setKeyRecorder(nullptr); }

std::set<std::string> StringsRecorder::englishKeys() {
    std::ifstream in((sourceDirectory() / "resources/Strings/en.json").string(), std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> keys;
    const Value table = Value::fromJSON(json);
    // Anything but a dictionary gives an empty set, and then every key asked counts as missing.
    if (table.isDictionary())
        for (const auto& [key, value] : table.asDictionary()) keys.insert(key);
    return keys;
}

std::vector<std::string> StringsRecorder::missingFromEnglishTable() const {
    const std::set<std::string> english = englishKeys();
    std::vector<std::string> missing;
    for (const std::string& key : keys_)
        if (!english.count(key)) missing.push_back(key);
    return missing;
}
