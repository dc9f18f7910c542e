/*
 * Turns English texts into the user's language, with the English text itself as the key and as the
 * answer when no translation is found. A lookup works out the languages to try, takes the mutex,
 * reads the first fitting JSON table into a cache kept by folder and table name, and copies the
 * entry out. Messages with arguments are looked up first and filled afterwards. The many one-line
 * methods hand a fixed key to getLocalizedString at each call, so they follow a change of
 * language. The cache and the key recorder are shared between threads and used under the one
 * mutex.
 */
#include "foundation/LocalizedStrings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

// Adds a language tag ("de-DE", "de_DE") and then its language alone ("de"); a tag that is
// not letters, digits and separators is skipped, as it names a file.
void addLanguage(std::string_view tag, std::vector<std::string>& languages) {
    // An empty tag adds nothing; preferredLanguages relies on this when no locale variable is set.
    if (tag.empty()) return;
    // The tag becomes part of a path in readTable, so "/" and "." must not get through: "../x" is
    // dropped whole, not trimmed. The cast is needed because std::isalnum is undefined for
    // negative char values.
    for (char c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return;
    std::string language(tag);
    // One spelling for both forms, so that "de_DE" and "de-DE" lead to the same file de-DE.json
    // and count as duplicates below.
    for (char& c : language)
        if (c == '_') c = '-';
    // A repeated name keeps its first place: the tags "de-DE" and "de-AT" together give de-DE, de,
    // de-AT. The name is taken by value, so `language` is still whole for the substr after the
    // first add.
    auto add = [&](std::string name) {
        if (std::find(languages.begin(), languages.end(), name) == languages.end()) languages.push_back(std::move(name));
    };
    const auto dash = language.find('-');
    add(language);
    // Cuts at the first dash, so "zh-Hant-TW" gives "zh-Hant-TW" and "zh", but no "zh-Hant".
    if (dash != std::string::npos) add(language.substr(0, dash));
}

// The languages to try, best first. The stored language list ("AppleLanguages", which the
// preferences set to English alone when the device's language is not to be followed) comes
// first; without one, the locale of messages ("de_DE.UTF-8" gives "de-DE" then "de"). The C
// and POSIX locales are English.
std::vector<std::string> preferredLanguages() {
    std::vector<std::string> result;
    if (const auto stored = NSUserDefaults::standardUserDefaults().arrayForKey(LocalizedStrings::kAppleLanguagesKey)) {
        // Entries that are not strings are passed over. The stored order is kept, with the bare
        // language right after its tag: "fr-CA", "en" gives fr-CA, fr, en.
        for (const Value& tag : *stored)
            if (tag.isString()) addLanguage(tag.asString(), result);
        // A stored list without a single usable tag counts as missing, and the environment
        // decides.
        if (!result.empty()) return result;
    }
    const char* all = std::getenv("LC_ALL");
    const char* messages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; the first two count as unset when they
    // are empty. The final "" keeps the view from being built on a null pointer.
    std::string_view locale = all && *all ? all : messages && *messages ? messages : lang ? lang : "";
    // Drops the character set and the modifier: "de_DE.UTF-8" and "de_DE@euro" both become
    // "de_DE". With neither present, find_first_of answers npos and the whole text stays. The cut
    // has to come before the comparison below, so that "C.UTF-8" is recognised as "C".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // With an empty list readTable opens no file, and the English keys themselves are shown.
    if (locale == "C" || locale == "POSIX") return {};
    addLanguage(locale, result);
    return result;
}

// One strings table, read from a bundle folder once per language list.
struct StringsTable {
    // The list the entries were read for; translation compares it with the current one to notice a
    // change of language.
    std::vector<std::string> languages;
    // Empty when no table could be read, which sends the lookups back to their English texts.
    Dictionary entries;
};

// Guards cachedTables and keyRecorder. The main queue looks texts up; so does the export's global
// queue, when the spreadsheet writer refuses a grid that grew too large while a name was chosen;
// and so do the sockets' queues, which word their errors from the "AsyncSocket" table when a
// read or a write fails (in the app, the listener's connection queue whenever a client hangs up).
std::mutex stringTablesMutex;
// Told the keys that are asked of the default table. It is called with the mutex held, so it must
// not look up a text or set a recorder itself: std::mutex is not recursive, and the thread would
// wait for itself.
LocalizedStrings::KeyRecorder keyRecorder;
// By bundle folder and table name ("" for the default table).
std::map<std::pair<std::string, std::string>, StringsTable> cachedTables;

// The default table is Strings/<language>.json, a named one Strings/<table>/<language>.json.
Dictionary readTable(const std::string& folder, const std::string& table, const std::vector<std::string>& languages) {
    // For the language "de" the path ends in /Strings/de.json for the default table, and in
    // /Strings/AsyncSocket/de.json for the table "AsyncSocket".
    const std::string subfolder = table.empty() ? "/Strings/" : "/Strings/" + table + "/";
    // The first language whose file opens and holds a dictionary supplies the whole table; tables
    // are not merged. A key absent from de-DE.json is not sought in de.json, so a regional file
    // has to carry all the texts it wants translated.
    for (const std::string& language : languages) {
        std::ifstream in(folder + subfolder + language + ".json", std::ios::binary);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        const Value parsed = Value::fromJSON(text.str());
        // An unreadable table counts as none: the English texts still show.
        if (parsed.isDictionary()) return parsed.asDictionary();
    }
    // This empty result is cached like a real table, so missing files are not tried again until
    // the language list changes.
    return {};
}

// Finds the entry for a key, or answers std::nullopt, which the callers take to mean "show the
// key". An empty table name stands for the default table and an empty folder for the main bundle's
// resources; the folder is taken by value so that this default can be filled in.
std::optional<std::string> translation(const std::string& key, const std::string& table = "", std::string folder = "") {
    if (folder.empty()) folder = NSBundle::mainBundle().resourcePath();
    // Table names come from code; refuse one that would leave the folder all the same.
    if (table.find('/') != std::string::npos || table.find("..") != std::string::npos) return std::nullopt;
    // Worked out anew for each lookup, so a changed language setting is noticed at the next text.
    // This happens before the lock, so other threads do not wait while the defaults and the
    // environment are read.
    std::vector<std::string> languages = preferredLanguages();
    // Held until the function returns: `cached` and `value` refer into the shared map, which
    // another thread could otherwise reload in the meantime.
    std::lock_guard lock(stringTablesMutex);
    // Comes before the search, so keys without a translation are reported too, and a key is
    // reported again each time it is looked up. Named tables are left out.
    if (keyRecorder && table.empty()) keyRecorder(key);
    // operator[] adds a blank record the first time a folder and table are used together.
    StringsTable& cached = cachedTables[{folder, table}];
    // A blank record has no languages, so it differs from a filled list and is loaded. If the
    // current list is empty as well, the second test still leads to readTable, which then has no
    // file to open. After a change of language the old entries are replaced as a whole.
    if (cached.languages != languages || cached.languages.empty()) {
        cached.entries = readTable(folder, table, languages);
        // Moved only now, because readTable needs the list on the line before.
        cached.languages = std::move(languages);
    }
    const Value* value = cached.entries.find(key);
    // A blank entry would show nothing at all; the English text is better.
    if (!value || !value->isString() || value->asString().empty()) return std::nullopt;
    // Returns a copy, made before the lock is released, so the caller's text does not depend on
    // the cache.
    return value->asString();
}

// Strings go in as they stand; any other value goes in as its description.
std::string argumentText(const Value& argument) {
    return argument.isString() ? argument.asString() : argument.description();
}

// Replaces "%@" with the arguments in turn, "%<n>$@" with the n-th argument counted from 1, and
// "%%" with a percent sign. It makes one pass over the format and does not scan inserted text
// again, so a name that contains "%@" is shown unchanged.
std::string fill(const std::string& format, std::initializer_list<Value> arguments) {
    // Copied into a vector because an initializer_list cannot be indexed, which the numbered form
    // needs.
    const std::vector<Value> list(arguments);
    std::string out;
    // Position of the argument for the next plain "%@". Numbered placeholders do not move it:
    // "%2$@ %@" with "a" and "b" gives "b a".
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A "%" at the very end has nothing after it and is kept, so "100%" stays "100%". The test
        // also lets the lines below read format[i + 1].
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            // Steps over the second character of the pair; the loop's own ++i steps over the
            // first.
            ++i;
            continue;
        }
        if (format[i + 1] == '@') {
            // With too few arguments the placeholder disappears: "Delete %@?" without any gives
            // "Delete ?".
            if (next < list.size()) out += argumentText(list[next]);
            ++next;
            ++i;
            continue;
        }
        // "%<n>$@": a numbered argument, as translations that reorder the words use.
        std::size_t j = i + 1;
        std::size_t number = 0;
        // The limit stops the number before it can overflow: a digit is taken only while the
        // number is below 1000, so it ends at 9999 at most. If more digits follow, the next
        // character is not "$" and the text is kept as it is.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && number < 1000)
            number = number * 10 + std::size_t(format[j++] - '0');
        // At least one digit, then "$@", and a number from 1 up. "%0$@" and "%$@" fail here and
        // stay in the text, and the test on zero keeps number - 1 from wrapping round.
        if (j > i + 1 && j + 1 < format.size() && format[j] == '$' && format[j + 1] == '@' && number > 0) {
            // A number beyond the list inserts nothing, like a plain "%@" without an argument.
            if (number <= list.size()) out += argumentText(list[number - 1]);
            // Moves to the "@". For "%2$@" at i = 0 the digit loop ends with j = 2, i becomes 3,
            // and the loop goes on at 4.
            i = j + 1;
            continue;
        }
        // Any other "%" is an ordinary character. Only the sign is written here; what follows it
        // is handled in the next rounds, so "%d" comes out as "%d".
        out += format[i];
    }
    return out;
}

}  // namespace

// Looks the text up in the default table of the main bundle. An empty text is answered at once, so
// the recorder does not hear of it.
std::string LocalizedStrings::getLocalizedString(const std::string& text) {
    if (text.empty()) return text;
    if (auto translated = translation(text)) return *translated;
    return text;
}

// Takes the mutex under which the recorder is called, so once this returns the former recorder is
// neither running nor called again. Setting an empty recorder ends the recording.
void LocalizedStrings::setKeyRecorder(KeyRecorder recorder) {
    std::lock_guard lock(stringTablesMutex);
    keyRecorder = std::move(recorder);
}

// Like getLocalizedString, but for a table and bundle folder of the caller's choice. A table name
// with "/" or ".." is refused by translation and gives the key back. With an empty table name the
// default table is used, and the recorder hears of the key.
std::string LocalizedStrings::localizedStringFromTable(const std::string& key, const std::string& table,
                                                   const std::string& bundlePath) {
    if (key.empty()) return key;
    if (auto translated = translation(key, table, bundlePath)) return *translated;
    return key;
}

// Fills the format as given, without a lookup, for text that is already translated or is not meant
// to be.
std::string LocalizedStrings::fillFormat(const std::string& format, std::initializer_list<::Value> arguments) {
    return fill(format, arguments);
}

// The lookup must come before the filling: the table holds the format "Delete %@?", not the
// finished "Delete Orders?", so one entry serves every name. A translation may reorder the
// arguments with "%2$@" and "%1$@".
std::string LocalizedStrings::getMessageWithFormat(const std::string& format,
                                                   std::initializer_list<::Value> arguments) {
    return fill(getLocalizedString(format), arguments);
}

// The name is inserted as given and is not looked up: "Orders" gives "Delete Orders?" when there
// is no translation. The overload without arguments is the plain word.
std::string LocalizedStrings::Delete(const ::Value& name) { return getMessageWithFormat("Delete %@?", {name}); }

// Only the sentence is looked up here, so the verb should arrive already translated, as from
// Delete(). "Delete" gives "Delete the selected item?" in English.
std::string LocalizedStrings::SelectedItem(const ::Value& verb) {
    return getMessageWithFormat("%@ the selected item?", {verb});
}

// Only the word from Style() is translated; "iOS7 %@" goes straight to fill and so is neither
// looked up nor recorded. In English this gives "iOS7 Style".
std::string LocalizedStrings::iOS7Style() { return fill("iOS7 %@", {Style()}); }

// Alert titles, buttons and common words.

std::string LocalizedStrings::Error() { return getLocalizedString("Error"); }
// These methods pass a fixed English text as the key. The whole key has to match, so changing a
// letter, a space or a full stop loses the translation until the tables are changed too, and it
// also changes what is shown without one.
std::string LocalizedStrings::Information() { return getLocalizedString("Information"); }
std::string LocalizedStrings::Confirmation() { return getLocalizedString("Confirmation"); }
// The key is "Ok", not the spelling of the method's name; the tables go by the key.
std::string LocalizedStrings::OK() { return getLocalizedString("Ok"); }
std::string LocalizedStrings::Cancel() { return getLocalizedString("Cancel"); }
std::string LocalizedStrings::Yes() { return getLocalizedString("Yes"); }
std::string LocalizedStrings::No() { return getLocalizedString("No"); }
std::string LocalizedStrings::New() { return getLocalizedString("New"); }
std::string LocalizedStrings::Open() { return getLocalizedString("Open"); }
std::string LocalizedStrings::Close() { return getLocalizedString("Close"); }
std::string LocalizedStrings::Save() { return getLocalizedString("Save"); }
std::string LocalizedStrings::Add() { return getLocalizedString("Add"); }
std::string LocalizedStrings::Edit() { return getLocalizedString("Edit"); }
// The bare word, for instance as the verb of SelectedItem; the overload that takes a name asks the
// whole question.
std::string LocalizedStrings::Delete() { return getLocalizedString("Delete"); }
std::string LocalizedStrings::Detail() { return getLocalizedString("Detail"); }
std::string LocalizedStrings::None() { return getLocalizedString("None"); }
std::string LocalizedStrings::Search() { return getLocalizedString("Search"); }
std::string LocalizedStrings::Options() { return getLocalizedString("Options"); }
std::string LocalizedStrings::Start() { return getLocalizedString("Start"); }
std::string LocalizedStrings::Stop() { return getLocalizedString("Stop"); }
std::string LocalizedStrings::Result() { return getLocalizedString("Result"); }
std::string LocalizedStrings::Record() { return getLocalizedString("Record"); }
std::string LocalizedStrings::Table() { return getLocalizedString("Table"); }
std::string LocalizedStrings::List() { return getLocalizedString("List"); }
std::string LocalizedStrings::Local() { return getLocalizedString("Local"); }
std::string LocalizedStrings::Online() { return getLocalizedString("Online"); }
std::string LocalizedStrings::Date() { return getLocalizedString("Date"); }
// The key is in lower case, and an entry under "Feature" would not be found for it.
std::string LocalizedStrings::feature() { return getLocalizedString("feature"); }
std::string LocalizedStrings::Yours() { return getLocalizedString("Yours"); }
std::string LocalizedStrings::Backup() { return getLocalizedString("Backup"); }

// Paging (the pager popup).

std::string LocalizedStrings::First() { return getLocalizedString("First"); }
std::string LocalizedStrings::Previous() { return getLocalizedString("Previous"); }
std::string LocalizedStrings::Next() { return getLocalizedString("Next"); }
std::string LocalizedStrings::Last() { return getLocalizedString("Last"); }

// Filter and sort.

std::string LocalizedStrings::Filter() { return getLocalizedString("Filter"); }
std::string LocalizedStrings::Sort() { return getLocalizedString("Sort"); }
std::string LocalizedStrings::SortColumns() { return getLocalizedString("Sort Columns"); }
std::string LocalizedStrings::Column() { return getLocalizedString("Column"); }
std::string LocalizedStrings::Operator() { return getLocalizedString("Operator"); }
// Inside the class this name hides the global type Value, which is why the parameters in this file
// are written ::Value.
std::string LocalizedStrings::Value() { return getLocalizedString("Value"); }
std::string LocalizedStrings::Order() { return getLocalizedString("Order"); }
std::string LocalizedStrings::Ascending() { return getLocalizedString("Ascending"); }
std::string LocalizedStrings::Descending() { return getLocalizedString("Descending"); }
std::string LocalizedStrings::EqualTo() { return getLocalizedString("Equal To"); }
std::string LocalizedStrings::NotEqualTo() { return getLocalizedString("Not Equal To"); }
std::string LocalizedStrings::GreaterThan() { return getLocalizedString("Greater Than"); }
// The key has a small "or" between capitalised words, as does the "Less Than" counterpart.
std::string LocalizedStrings::GreaterThanOrEqualTo() { return getLocalizedString("Greater Than or Equal To"); }
std::string LocalizedStrings::LessThan() { return getLocalizedString("Less Than"); }
std::string LocalizedStrings::LessThanOrEqualTo() { return getLocalizedString("Less Than or Equal To"); }
std::string LocalizedStrings::Contains() { return getLocalizedString("Contains"); }
std::string LocalizedStrings::NotContains() { return getLocalizedString("Not Contains"); }
std::string LocalizedStrings::And() { return getLocalizedString("And"); }
std::string LocalizedStrings::Or() { return getLocalizedString("Or"); }

// Connection fields (form labels and grid column headers).

std::string LocalizedStrings::Name() { return getLocalizedString("Name"); }
std::string LocalizedStrings::Server() { return getLocalizedString("Server"); }
std::string LocalizedStrings::Port() { return getLocalizedString("Port"); }
std::string LocalizedStrings::User() { return getLocalizedString("User"); }
std::string LocalizedStrings::Password() { return getLocalizedString("Password"); }
std::string LocalizedStrings::LoginInfo() { return getLocalizedString("Login Info"); }
std::string LocalizedStrings::Timeout() { return getLocalizedString("Timeout"); }
std::string LocalizedStrings::SSL() { return getLocalizedString("SSL"); }
std::string LocalizedStrings::BridgeServer() { return getLocalizedString("Bridge Server"); }
std::string LocalizedStrings::Database() { return getLocalizedString("Database"); }
std::string LocalizedStrings::DataSource() { return getLocalizedString("Data Source"); }
std::string LocalizedStrings::WindowsAuthentication() { return getLocalizedString("Windows Authentication"); }
std::string LocalizedStrings::Machine() { return getLocalizedString("Machine"); }
std::string LocalizedStrings::Domain() { return getLocalizedString("Domain"); }
std::string LocalizedStrings::TFSUrl() { return getLocalizedString("TFS Url"); }

// Validation of saved connections and records.

std::string LocalizedStrings::InvalidData() { return getLocalizedString("Please enter valid data."); }
std::string LocalizedStrings::NameInvalid() { return getLocalizedString("Name is invalid."); }
std::string LocalizedStrings::ServerInvalid() { return getLocalizedString("Server is invalid."); }
std::string LocalizedStrings::UserInvalid() { return getLocalizedString("User is invalid."); }
std::string LocalizedStrings::PasswordInvalid() { return getLocalizedString("Password is invalid."); }
std::string LocalizedStrings::PortInvalid() { return getLocalizedString("Port is invalid."); }
std::string LocalizedStrings::DataSourceInvalid() { return getLocalizedString("Data Source is invalid."); }
std::string LocalizedStrings::DatabaseInvalid() { return getLocalizedString("Database is invalid."); }
std::string LocalizedStrings::MachineInvalid() { return getLocalizedString("Machine is invalid."); }
std::string LocalizedStrings::DomainInvalid() { return getLocalizedString("Domain is invalid."); }
std::string LocalizedStrings::BridgeServerInvalid() { return getLocalizedString("Bridge Server is invalid."); }
// This key and the one for the character set have no "is", unlike the ones before them, so a table
// must list them in this form.
std::string LocalizedStrings::TimeoutInvalid() { return getLocalizedString("Timeout invalid."); }
std::string LocalizedStrings::CharSetInvalid() { return getLocalizedString("Charset invalid."); }
std::string LocalizedStrings::TFSUrlIsInvalid() { return getLocalizedString("TFS Url is invalid."); }
std::string LocalizedStrings::DuplicateServer() { return getLocalizedString("Duplicate Server."); }
std::string LocalizedStrings::DuplicateEntry() { return getLocalizedString("Duplicate Entry."); }
// A separate key from NameInvalid's "Name is invalid."; the two are translated independently.
std::string LocalizedStrings::InvalidName() { return getLocalizedString("Invalid Name."); }

// Rows, selection and outcomes.

std::string LocalizedStrings::PleaseSelectRow() { return getLocalizedString("Please select a Row."); }
// A complete question with no argument, so it needs no filling, unlike Delete with a name.
std::string LocalizedStrings::DeleteRecord() { return getLocalizedString("Delete Record?"); }
std::string LocalizedStrings::UndoSelectedItem() { return getLocalizedString("Undo the selected item?"); }
std::string LocalizedStrings::UnlockSelectedItem() { return getLocalizedString("Unlock the selected item?"); }
std::string LocalizedStrings::DataHasChanged() { return getLocalizedString("Data has been changed or deleted by Sync."); }
std::string LocalizedStrings::OperationSuccessful() { return getLocalizedString("Operation Completed Successfully."); }
// Has no full stop, unlike the success text, and the key must be listed that way.
std::string LocalizedStrings::OperationFailed() { return getLocalizedString("Operation Failed"); }
std::string LocalizedStrings::SaveSuccess() { return getLocalizedString("Successfully Saved."); }

// Files, export and mail.

std::string LocalizedStrings::FileBrowser() { return getLocalizedString("File Browser"); }
std::string LocalizedStrings::CreateFolder() { return getLocalizedString("Create Folder"); }
std::string LocalizedStrings::FolderCreated() { return getLocalizedString("Folder Created."); }
std::string LocalizedStrings::FolderExists() { return getLocalizedString("Folder already exists."); }
std::string LocalizedStrings::NoDrive() { return getLocalizedString("No Drive selected."); }
std::string LocalizedStrings::InvalidDirectory() { return getLocalizedString("Invalid Directory."); }
std::string LocalizedStrings::InvalidFileName() { return getLocalizedString("Invalid File Name."); }
std::string LocalizedStrings::FileAlreadyExists() { return getLocalizedString("File already exists."); }
// A key of its own, not the previous text with a question added, so a translation of one does not
// serve the other.
std::string LocalizedStrings::FileAlreadyExistsOverwrite() { return getLocalizedString("File already exists. Overwrite?"); }
std::string LocalizedStrings::ImportCSV() { return getLocalizedString("Import CSV"); }
std::string LocalizedStrings::NoDataEmail() { return getLocalizedString("No data to Email."); }
std::string LocalizedStrings::MailNotConfigured() { return getLocalizedString("Mail not Configured."); }
std::string LocalizedStrings::AttachedCSV() { return getLocalizedString("Please find the attached csv file."); }
std::string LocalizedStrings::MailCSV() { return getLocalizedString("Mail CSV"); }
std::string LocalizedStrings::MailPDF() { return getLocalizedString("Mail PDF"); }
std::string LocalizedStrings::MailXLS() { return getLocalizedString("Mail XLS"); }
std::string LocalizedStrings::SaveCSV() { return getLocalizedString("Save CSV"); }
std::string LocalizedStrings::SavePDF() { return getLocalizedString("Save PDF"); }
std::string LocalizedStrings::SaveXLS() { return getLocalizedString("Save XLS"); }

// Preferences.

std::string LocalizedStrings::Preferences() { return getLocalizedString("Preferences"); }
std::string LocalizedStrings::PreferencesUpdated() { return getLocalizedString("Preferences updated."); }
std::string LocalizedStrings::Defaults() { return getLocalizedString("Defaults"); }
std::string LocalizedStrings::Others() { return getLocalizedString("Others"); }
std::string LocalizedStrings::Style() { return getLocalizedString("Style"); }
std::string LocalizedStrings::ImageTheme() { return getLocalizedString("Image Theme"); }
std::string LocalizedStrings::TilesTheme() { return getLocalizedString("Tiles Theme"); }
std::string LocalizedStrings::BarTheme() { return getLocalizedString("Bar Theme"); }
std::string LocalizedStrings::Tiles() { return getLocalizedString("Tiles"); }
std::string LocalizedStrings::Rows() { return getLocalizedString("Rows"); }
std::string LocalizedStrings::AutofitFont() { return getLocalizedString("Autofit Font"); }
std::string LocalizedStrings::SSLValidation() { return getLocalizedString("SSL Validation"); }
// The "(*)" belongs to the key, and a translation has to bring its own mark if it is to be shown.
std::string LocalizedStrings::HideStatusbar() { return getLocalizedString("Hide Statusbar(*)"); }
// The tables need "Incoming Port"; the spelling of the method's name plays no part in the lookup.
std::string LocalizedStrings::IncomeingPort() { return getLocalizedString("Incoming Port"); }
// The leading asterisk is part of the key, so an entry for "Device Language" alone would not
// match.
std::string LocalizedStrings::Language() { return getLocalizedString("*Device Language"); }
std::string LocalizedStrings::Restart() { return getLocalizedString("Restart"); }
std::string LocalizedStrings::Background() { return getLocalizedString("Background"); }
std::string LocalizedStrings::Gradient() { return getLocalizedString("Gradient"); }
std::string LocalizedStrings::Debug() { return getLocalizedString("Debug"); }
// Written with a capital M in the key, and the lookup tells it from "Email".
std::string LocalizedStrings::EmailDebugInfo() { return getLocalizedString("EMail Debug Info"); }

// Reminders.

std::string LocalizedStrings::Reminder() { return getLocalizedString("Reminder"); }
// Singular and plural are separate keys, as no plural is formed from the other entry.
std::string LocalizedStrings::Reminders() { return getLocalizedString("Reminders"); }
std::string LocalizedStrings::Once() { return getLocalizedString("Once"); }
std::string LocalizedStrings::Weekly() { return getLocalizedString("Weekly"); }
std::string LocalizedStrings::ResetReminders() { return getLocalizedString("Reset Reminders"); }
std::string LocalizedStrings::Notifications() { return getLocalizedString("Notifications"); }

// Database modules, table designer and Query Studio.

std::string LocalizedStrings::InvalidTable() { return getLocalizedString("Table name is invalid."); }
std::string LocalizedStrings::NoColumns() { return getLocalizedString("No Columns defined."); }
std::string LocalizedStrings::AddTable() { return getLocalizedString("Add Table"); }
std::string LocalizedStrings::EditTable() { return getLocalizedString("Edit Table"); }
std::string LocalizedStrings::AddColumn() { return getLocalizedString("Add Column"); }
std::string LocalizedStrings::EditColumn() { return getLocalizedString("Edit Column"); }
std::string LocalizedStrings::SaveQuery() { return getLocalizedString("Save Query"); }
std::string LocalizedStrings::OpenQuery() { return getLocalizedString("Open Query"); }
std::string LocalizedStrings::NoQueryEmail() { return getLocalizedString("There is no query to email."); }
std::string LocalizedStrings::NoQuerySave() { return getLocalizedString("There is no query to save."); }
std::string LocalizedStrings::QueryInvalid() { return getLocalizedString("Invalid Query"); }
// Ends in a question, so the caller has to offer an answer and not just a notice.
std::string LocalizedStrings::QueryExecutionCompleted() { return getLocalizedString("Query execution completed. Do you want to see the result?"); }
std::string LocalizedStrings::QueryWindowNotAvaialble() { return getLocalizedString("Query window is not available to show the result.Creating new query Window."); }

// Team Foundation Server.

std::string LocalizedStrings::CheckedOut() { return getLocalizedString("File already checked out."); }
std::string LocalizedStrings::NotCheckedOut() { return getLocalizedString("File not checked out."); }
std::string LocalizedStrings::CheckedOutSuccess() { return getLocalizedString("File checked out successfully."); }
std::string LocalizedStrings::CheckedInSuccess() { return getLocalizedString("File checked in successfully."); }
// Has the same key as CheckedOutSuccess, so one table entry translates both and they cannot be
// worded differently. The same holds for FileCheckedIn and CheckedInSuccess.
std::string LocalizedStrings::FileCheckedOut() { return getLocalizedString("File checked out successfully."); }
std::string LocalizedStrings::FileCheckedIn() { return getLocalizedString("File checked in successfully."); }
std::string LocalizedStrings::UndoChangesCompleted() { return getLocalizedString("Undo Changes Completed."); }
std::string LocalizedStrings::ItemNotLocked() { return getLocalizedString("Item is not Locked."); }
std::string LocalizedStrings::WorkspaceDeleted() { return getLocalizedString("Workspace deleted successfully."); }
std::string LocalizedStrings::WorkspaceMappingDeleted() { return getLocalizedString("Workspace mapping deleted successfully."); }
std::string LocalizedStrings::AddWorkItem() { return getLocalizedString("Add WorkItem"); }
std::string LocalizedStrings::EditWorkItem() { return getLocalizedString("Edit WorkItem"); }
std::string LocalizedStrings::WorkItemTypeInvalid() { return getLocalizedString("WorkItem type is invalid."); }
std::string LocalizedStrings::TitleInvalid() { return getLocalizedString("Title is invalid."); }
std::string LocalizedStrings::DescriptionInvalid() { return getLocalizedString("Description is invalid."); }
std::string LocalizedStrings::AssignedToInvalid() { return getLocalizedString("Assigned To is invalid."); }
std::string LocalizedStrings::StateIsInvalid() { return getLocalizedString("State is invalid."); }
std::string LocalizedStrings::ReasonIsInvalid() { return getLocalizedString("Reason is invalid."); }

// Visual Studio.

std::string LocalizedStrings::NewSolution() { return getLocalizedString("New Solution"); }
std::string LocalizedStrings::OpenSolution() { return getLocalizedString("Open Solution"); }
std::string LocalizedStrings::CreateBlankSolution() { return getLocalizedString("First create a blank solution and then add projects to it."); }
std::string LocalizedStrings::SolutionCreated() { return getLocalizedString("Solution Created Successfully."); }
std::string LocalizedStrings::CreateSolutionFolder() { return getLocalizedString("Create Solution Folder"); }
std::string LocalizedStrings::ProjectName() { return getLocalizedString("Project Name"); }
std::string LocalizedStrings::ItemName() { return getLocalizedString("Item Name"); }
std::string LocalizedStrings::ProjectIsNotOpen() { return getLocalizedString("Project is  not open."); }
std::string LocalizedStrings::AddExistingProject() { return getLocalizedString("Add Existing Project"); }
// The key has a capital "Item", whatever the case in the method's name.
std::string LocalizedStrings::AddExistingitem() { return getLocalizedString("Add Existing Item"); }
std::string LocalizedStrings::SelectTemplate() { return getLocalizedString("Select Template"); }
std::string LocalizedStrings::SelectProject() { return getLocalizedString("Select Project"); }
std::string LocalizedStrings::SelectAssembly() { return getLocalizedString("Select Assembly"); }
std::string LocalizedStrings::OpenAssembly() { return getLocalizedString("Open Assembly"); }
std::string LocalizedStrings::OpenTestDll() { return getLocalizedString("Open Test dll"); }
std::string LocalizedStrings::TestResults() { return getLocalizedString("Test Results"); }
// Looked up apart from Error, the title in the singular.
std::string LocalizedStrings::Errors() { return getLocalizedString("Errors"); }

// Windows machines and users.

std::string LocalizedStrings::MachineStateChanged() { return getLocalizedString("Machine state changed."); }
std::string LocalizedStrings::UserStateChanged() { return getLocalizedString("User state changed."); }
std::string LocalizedStrings::UserCreated() { return getLocalizedString("User Created Successfully."); }
// The small "successfully" is part of the key, while the text for a created user has a capital
// there.
std::string LocalizedStrings::UserRemoved() { return getLocalizedString("User Removed successfully."); }
std::string LocalizedStrings::UserAddedToGroup() { return getLocalizedString("User added to Group."); }
std::string LocalizedStrings::UserRemovedFromGroup() { return getLocalizedString("User removed from Group."); }
std::string LocalizedStrings::UserAlreadyUnlocked() { return getLocalizedString("The user is already unlocked."); }
std::string LocalizedStrings::UserUnlocked() { return getLocalizedString("User Unlocked."); }
std::string LocalizedStrings::PasswordNotMatch() { return getLocalizedString("Password does not match."); }
std::string LocalizedStrings::PasswordChanged() { return getLocalizedString("Password changed successfully."); }
// The line break is part of the key, so the table's key must end in "\n" too. The entry is
// returned as it stands, so a translation keeps the break only if it has one itself.
std::string LocalizedStrings::NewPassword() { return getLocalizedString("New Password\n"); }
std::string LocalizedStrings::RetypePassword() { return getLocalizedString("Retype Password"); }
std::string LocalizedStrings::FirstName() { return getLocalizedString("First Name"); }
std::string LocalizedStrings::LastName() { return getLocalizedString("Last Name"); }
std::string LocalizedStrings::LogonName() { return getLocalizedString("Logon Name"); }
// The key joins "FirstName" in one word, while the field's label is "First Name". The last name
// and logon name follow the same pattern, so label and message need separate entries.
std::string LocalizedStrings::FirstNameIsInvalid() { return getLocalizedString("FirstName is invalid."); }
std::string LocalizedStrings::LastNameIsInvalid() { return getLocalizedString("LastName is invalid."); }
std::string LocalizedStrings::LogonNameIsInvalid() { return getLocalizedString("LogonName is invalid."); }
