#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/FileText.h"
#include "tests/support/FilesUnder.h"
#include "tests/support/SavedLanguage.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Sets the locale of messages and the bundle folder for one test, and puts both back.
class LocalizedStringsTest : public testing::Test {
protected:
    void useLocale(const char* locale) { setenv("LC_ALL", locale, 1); }

    // A bundle folder of our own holding the given strings tables.
    void useBundleWithTables(std::initializer_list<std::pair<std::string, std::string>> tables) {
        std::filesystem::create_directories(bundle_.path() / "Strings");
        for (const auto& [language, json] : tables) std::ofstream(bundle_.path() / "Strings" / (language + ".json")) << json;
        NSBundle::mainBundle().setResourcePath(bundle_.string());
    }

    TemporaryDirectory bundle_;

private:
    SavedLanguage language_;
};

const char* germanTable = R"({
  "Error": "Fehler",
  "File checked out successfully.": "Datei erfolgreich ausgecheckt.",
  "Style": "Stil",
  "Delete %@?": "%@ löschen?",
  "%@ the selected item?": "Ausgewähltes Element: %1$@?",
  "Ok": "",
  "Cancel": 7
})";

// The keys the product's code asks of the default table as literals, read from its sources
// (adjacent literals joined, the escapes the code uses undone).
std::set<std::string> keysAskedInSources() {
    std::set<std::string> keys;
    const auto notProduct = [](const std::filesystem::path& folder) {
        const std::string name = folder.filename().string();
        return name.starts_with(".") || name.starts_with("build") || name == "tests" || name == "bench" || name == "fuzz";
    };
    for (const std::filesystem::path& file : filesUnder(STELVANE_SOURCE_DIR, notProduct)) {
        if (file.extension() != ".cpp" && file.extension() != ".h") continue;
        const std::string code = fileText(file);
        for (const std::string_view call : {"getLocalizedString(", "getMessageWithFormat("}) {
            for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
                std::size_t i = at + call.size();
                std::string key;
                bool literal = false;
                for (;;) {
                    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
                    if (i >= code.size() || code[i] != '"') break;
                    literal = true;
                    for (++i; i < code.size() && code[i] != '"'; ++i) {
                        if (code[i] != '\\' || i + 1 == code.size()) {
                            key += code[i];
                            continue;
                        }
                        const char escaped = code[++i];
                        key += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                    }
                    ++i;
                }
                if (literal) keys.insert(key);
            }
        }
    }
    return keys;
}

TEST_F(LocalizedStringsTest, EveryKeyTheCodeAsksForResolvesInEveryStringsTable) {
    const std::set<std::string> keys = keysAskedInSources();
    ASSERT_GT(keys.size(), 200u) << "the sources were not read";
    ASSERT_TRUE(keys.count("New Password\n") && keys.count("The selected row has no \"%@\".")) << "escapes misread";

    // English is what a translator starts from: each key is its own text there. Any other
    // language's table has a text for every key.
    const std::filesystem::path folder = std::filesystem::path(NSBundle::mainBundle().resourcePath()) / "Strings";
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        ++tables;
        const std::string language = entry.path().stem().string();
        const Value table = Value::fromJSON(fileText(entry.path()));
        ASSERT_TRUE(table.isDictionary()) << language;
        if (language == "en") {
            for (const auto& [key, text] : table.asDictionary()) EXPECT_EQ(text, Value(key)) << key;
        }
        for (const std::string& key : keys) {
            const Value* text = table.asDictionary().find(key);
            const bool resolves = text && text->isString() && !text->asString().empty();
            EXPECT_TRUE(resolves) << "\"" << key << "\" in " << language;
        }
    }
    EXPECT_GE(tables, 1);
}

TEST_F(LocalizedStringsTest, WithoutATranslationATextIsItsEnglishText) {
    // The shipped bundle in English, in a language it has no table for, and a bundle without
    // any strings table.
    for (const char* locale : {"C", "en_US.UTF-8", "ja_JP.UTF-8"}) {
        useLocale(locale);
        EXPECT_EQ(LocalizedStrings::Error(), "Error") << locale;
        EXPECT_EQ(LocalizedStrings::SortColumns(), "Sort Columns") << locale;
    }
    useBundleWithTables({});
    useLocale("de_DE.UTF-8");
    EXPECT_EQ(LocalizedStrings::OK(), "Ok");
    EXPECT_EQ(LocalizedStrings::NewPassword(), "New Password\n");
    EXPECT_EQ(LocalizedStrings::Delete("Bridge1"), "Delete Bridge1?");
    EXPECT_EQ(LocalizedStrings::SelectedItem("Undo"), "Undo the selected item?");
    EXPECT_EQ(LocalizedStrings::iOS7Style(), "iOS7 Style");
    EXPECT_EQ(LocalizedStrings::getLocalizedString(""), "");
}

TEST_F(LocalizedStringsTest, TranslationReplacesOnlyTheKeysItHas) {
    useBundleWithTables({{"de", germanTable}});
    useLocale("de_DE.UTF-8");
    EXPECT_EQ(LocalizedStrings::Error(), "Fehler");
    // Two methods share one key, so one entry serves both.
    EXPECT_EQ(LocalizedStrings::CheckedOutSuccess(), "Datei erfolgreich ausgecheckt.");
    EXPECT_EQ(LocalizedStrings::FileCheckedOut(), "Datei erfolgreich ausgecheckt.");
    // Only the word after "iOS7 " is translated.
    EXPECT_EQ(LocalizedStrings::iOS7Style(), "iOS7 Stil");
    EXPECT_EQ(LocalizedStrings::Delete("Bridge1"), "Bridge1 löschen?");
    EXPECT_EQ(LocalizedStrings::SelectedItem("Rückgängig"), "Ausgewähltes Element: Rückgängig?");
    // A missing key, a blank entry and an entry that is not text all show the English text.
    EXPECT_EQ(LocalizedStrings::Information(), "Information");
    EXPECT_EQ(LocalizedStrings::OK(), "Ok");
    EXPECT_EQ(LocalizedStrings::Cancel(), "Cancel");
}

TEST_F(LocalizedStringsTest, LanguageIsChosenFromTheLocaleOfMessages) {
    useBundleWithTables({{"de", germanTable}, {"de-CH", R"({"Error": "Fähler"})"}, {"fr", "not json {"}});
    struct Case {
        const char* variable;
        const char* locale;
        const char* error;
    };
    const Case cases[] = {
        {"LC_ALL", "de_DE.UTF-8", "Fehler"},
        {"LC_ALL", "de", "Fehler"},
        {"LC_ALL", "de_AT@euro", "Fehler"},      // region without a table: the language's
        {"LC_ALL", "de_CH.UTF-8", "Fähler"},     // the region's own table first
        {"LC_MESSAGES", "de_DE.UTF-8", "Fehler"},
        {"LANG", "de_DE.UTF-8", "Fehler"},
        {"LC_ALL", "fr_FR.UTF-8", "Error"},      // an unreadable table counts as none
        {"LC_ALL", "POSIX", "Error"},
        {"LC_ALL", "", "Error"},
        {"LANG", "../de", "Error"},              // never a path out of the strings folder
    };
    for (const Case& c : cases) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
        setenv(c.variable, c.locale, 1);
        EXPECT_EQ(LocalizedStrings::Error(), c.error) << c.variable << "=" << c.locale;
    }
    // LC_ALL wins over LANG.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LocalizedStrings::Error(), "Error");
}

TEST_F(LocalizedStringsTest, FormatFillsObjectsInOrderOrByNumber) {
    struct Case {
        const char* format;
        std::initializer_list<Value> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"%@ of %@", {"Page 2", 10}, "Page 2 of 10"},
        {"%2$@ before %1$@", {"a", "b"}, "b before a"},
        {"100%% %@", {1.5}, "100% 1.5"},
        {"missing %@ and %@", {"one"}, "missing one and "},
        {"beyond %3$@.", {"one"}, "beyond ."},
        {"no placeholders", {"ignored"}, "no placeholders"},
        {"trailing %", {}, "trailing %"},
        {"other %d stays", {5}, "other %d stays"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalizedStrings::getMessageWithFormat(c.format, c.arguments), c.expected) << c.format;
}

}  // namespace
