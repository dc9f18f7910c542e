#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

struct Text {
    const char* method;
    std::string (*localized)();
    const char* english;
};

// Every text method and its English text, which is also its lookup key.
const Text texts[] = {
    {"Error", &LocalizedStrings::Error, "Error"},
    {"Information", &LocalizedStrings::Information, "Information"},
    {"Confirmation", &LocalizedStrings::Confirmation, "Confirmation"},
    {"OK", &LocalizedStrings::OK, "Ok"},
    {"Cancel", &LocalizedStrings::Cancel, "Cancel"},
    {"Yes", &LocalizedStrings::Yes, "Yes"},
    {"No", &LocalizedStrings::No, "No"},
    {"New", &LocalizedStrings::New, "New"},
    {"Open", &LocalizedStrings::Open, "Open"},
    {"Close", &LocalizedStrings::Close, "Close"},
    {"Save", &LocalizedStrings::Save, "Save"},
    {"Add", &LocalizedStrings::Add, "Add"},
    {"Edit", &LocalizedStrings::Edit, "Edit"},
    {"Delete", &LocalizedStrings::Delete, "Delete"},
    {"Detail", &LocalizedStrings::Detail, "Detail"},
    {"None", &LocalizedStrings::None, "None"},
    {"Search", &LocalizedStrings::Search, "Search"},
    {"Options", &LocalizedStrings::Options, "Options"},
    {"Start", &LocalizedStrings::Start, "Start"},
    {"Stop", &LocalizedStrings::Stop, "Stop"},
    {"Result", &LocalizedStrings::Result, "Result"},
    {"Record", &LocalizedStrings::Record, "Record"},
    {"Table", &LocalizedStrings::Table, "Table"},
    {"List", &LocalizedStrings::List, "List"},
    {"Local", &LocalizedStrings::Local, "Local"},
    {"Online", &LocalizedStrings::Online, "Online"},
    {"Date", &LocalizedStrings::Date, "Date"},
    {"feature", &LocalizedStrings::feature, "feature"},
    {"Yours", &LocalizedStrings::Yours, "Yours"},
    {"Backup", &LocalizedStrings::Backup, "Backup"},
    {"First", &LocalizedStrings::First, "First"},
    {"Previous", &LocalizedStrings::Previous, "Previous"},
    {"Next", &LocalizedStrings::Next, "Next"},
    {"Last", &LocalizedStrings::Last, "Last"},
    {"Filter", &LocalizedStrings::Filter, "Filter"},
    {"Sort", &LocalizedStrings::Sort, "Sort"},
    {"SortColumns", &LocalizedStrings::SortColumns, "Sort Columns"},
    {"Column", &LocalizedStrings::Column, "Column"},
    {"Operator", &LocalizedStrings::Operator, "Operator"},
    {"Value", &LocalizedStrings::Value, "Value"},
    {"Order", &LocalizedStrings::Order, "Order"},
    {"Ascending", &LocalizedStrings::Ascending, "Ascending"},
    {"Descending", &LocalizedStrings::Descending, "Descending"},
    {"EqualTo", &LocalizedStrings::EqualTo, "Equal To"},
    {"NotEqualTo", &LocalizedStrings::NotEqualTo, "Not Equal To"},
    {"GreaterThan", &LocalizedStrings::GreaterThan, "Greater Than"},
    {"GreaterThanOrEqualTo", &LocalizedStrings::GreaterThanOrEqualTo, "Greater Than or Equal To"},
    {"LessThan", &LocalizedStrings::LessThan, "Less Than"},
    {"LessThanOrEqualTo", &LocalizedStrings::LessThanOrEqualTo, "Less Than or Equal To"},
    {"Contains", &LocalizedStrings::Contains, "Contains"},
    {"NotContains", &LocalizedStrings::NotContains, "Not Contains"},
    {"And", &LocalizedStrings::And, "And"},
    {"Or", &LocalizedStrings::Or, "Or"},
    {"Name", &LocalizedStrings::Name, "Name"},
    {"Server", &LocalizedStrings::Server, "Server"},
    {"Port", &LocalizedStrings::Port, "Port"},
    {"User", &LocalizedStrings::User, "User"},
    {"Password", &LocalizedStrings::Password, "Password"},
    {"LoginInfo", &LocalizedStrings::LoginInfo, "Login Info"},
    {"Timeout", &LocalizedStrings::Timeout, "Timeout"},
    {"SSL", &LocalizedStrings::SSL, "SSL"},
    {"BridgeServer", &LocalizedStrings::BridgeServer, "Bridge Server"},
    {"Database", &LocalizedStrings::Database, "Database"},
    {"DataSource", &LocalizedStrings::DataSource, "Data Source"},
    {"WindowsAuthentication", &LocalizedStrings::WindowsAuthentication, "Windows Authentication"},
    {"Machine", &LocalizedStrings::Machine, "Machine"},
    {"Domain", &LocalizedStrings::Domain, "Domain"},
    {"TFSUrl", &LocalizedStrings::TFSUrl, "TFS Url"},
    {"InvalidData", &LocalizedStrings::InvalidData, "Please enter valid data."},
    {"NameInvalid", &LocalizedStrings::NameInvalid, "Name is invalid."},
    {"ServerInvalid", &LocalizedStrings::ServerInvalid, "Server is invalid."},
    {"UserInvalid", &LocalizedStrings::UserInvalid, "User is invalid."},
    {"PasswordInvalid", &LocalizedStrings::PasswordInvalid, "Password is invalid."},
    {"PortInvalid", &LocalizedStrings::PortInvalid, "Port is invalid."},
    {"DataSourceInvalid", &LocalizedStrings::DataSourceInvalid, "Data Source is invalid."},
    {"DatabaseInvalid", &LocalizedStrings::DatabaseInvalid, "Database is invalid."},
    {"MachineInvalid", &LocalizedStrings::MachineInvalid, "Machine is invalid."},
    {"DomainInvalid", &LocalizedStrings::DomainInvalid, "Domain is invalid."},
    {"BridgeServerInvalid", &LocalizedStrings::BridgeServerInvalid, "Bridge Server is invalid."},
    {"TimeoutInvalid", &LocalizedStrings::TimeoutInvalid, "Timeout invalid."},
    {"CharSetInvalid", &LocalizedStrings::CharSetInvalid, "Charset invalid."},
    {"TFSUrlIsInvalid", &LocalizedStrings::TFSUrlIsInvalid, "TFS Url is invalid."},
    {"DuplicateServer", &LocalizedStrings::DuplicateServer, "Duplicate Server."},
    {"DuplicateEntry", &LocalizedStrings::DuplicateEntry, "Duplicate Entry."},
    {"InvalidName", &LocalizedStrings::InvalidName, "Invalid Name."},
    {"PleaseSelectRow", &LocalizedStrings::PleaseSelectRow, "Please select a Row."},
    {"DeleteRecord", &LocalizedStrings::DeleteRecord, "Delete Record?"},
    {"UndoSelectedItem", &LocalizedStrings::UndoSelectedItem, "Undo the selected item?"},
    {"UnlockSelectedItem", &LocalizedStrings::UnlockSelectedItem, "Unlock the selected item?"},
    {"DataHasChanged", &LocalizedStrings::DataHasChanged, "Data has been changed or deleted by Sync."},
    {"OperationSuccessful", &LocalizedStrings::OperationSuccessful, "Operation Completed Successfully."},
    {"OperationFailed", &LocalizedStrings::OperationFailed, "Operation Failed"},
    {"SaveSuccess", &LocalizedStrings::SaveSuccess, "Successfully Saved."},
    {"FileBrowser", &LocalizedStrings::FileBrowser, "File Browser"},
    {"CreateFolder", &LocalizedStrings::CreateFolder, "Create Folder"},
    {"FolderCreated", &LocalizedStrings::FolderCreated, "Folder Created."},
    {"FolderExists", &LocalizedStrings::FolderExists, "Folder already exists."},
    {"NoDrive", &LocalizedStrings::NoDrive, "No Drive selected."},
    {"InvalidDirectory", &LocalizedStrings::InvalidDirectory, "Invalid Directory."},
    {"InvalidFileName", &LocalizedStrings::InvalidFileName, "Invalid File Name."},
    {"FileAlreadyExists", &LocalizedStrings::FileAlreadyExists, "File already exists."},
    {"FileAlreadyExistsOverwrite", &LocalizedStrings::FileAlreadyExistsOverwrite, "File already exists. Overwrite?"},
    {"ImportCSV", &LocalizedStrings::ImportCSV, "Import CSV"},
    {"NoDataEmail", &LocalizedStrings::NoDataEmail, "No data to Email."},
    {"MailNotConfigured", &LocalizedStrings::MailNotConfigured, "Mail not Configured."},
    {"AttachedCSV", &LocalizedStrings::AttachedCSV, "Please find the attached csv file."},
    {"MailCSV", &LocalizedStrings::MailCSV, "Mail CSV"},
    {"MailPDF", &LocalizedStrings::MailPDF, "Mail PDF"},
    {"MailXLS", &LocalizedStrings::MailXLS, "Mail XLS"},
    {"SaveCSV", &LocalizedStrings::SaveCSV, "Save CSV"},
    {"SavePDF", &LocalizedStrings::SavePDF, "Save PDF"},
    {"SaveXLS", &LocalizedStrings::SaveXLS, "Save XLS"},
    {"Preferences", &LocalizedStrings::Preferences, "Preferences"},
    {"PreferencesUpdated", &LocalizedStrings::PreferencesUpdated, "Preferences updated."},
    {"Defaults", &LocalizedStrings::Defaults, "Defaults"},
    {"Others", &LocalizedStrings::Others, "Others"},
    {"Style", &LocalizedStrings::Style, "Style"},
    {"ImageTheme", &LocalizedStrings::ImageTheme, "Image Theme"},
    {"TilesTheme", &LocalizedStrings::TilesTheme, "Tiles Theme"},
    {"BarTheme", &LocalizedStrings::BarTheme, "Bar Theme"},
    {"Tiles", &LocalizedStrings::Tiles, "Tiles"},
    {"Rows", &LocalizedStrings::Rows, "Rows"},
    {"AutofitFont", &LocalizedStrings::AutofitFont, "Autofit Font"},
    {"SSLValidation", &LocalizedStrings::SSLValidation, "SSL Validation"},
    {"HideStatusbar", &LocalizedStrings::HideStatusbar, "Hide Statusbar(*)"},
    {"IncomeingPort", &LocalizedStrings::IncomeingPort, "Incoming Port"},
    {"Language", &LocalizedStrings::Language, "*Device Language"},
    {"Restart", &LocalizedStrings::Restart, "Restart"},
    {"Background", &LocalizedStrings::Background, "Background"},
    {"Gradient", &LocalizedStrings::Gradient, "Gradient"},
    {"Debug", &LocalizedStrings::Debug, "Debug"},
    {"EmailDebugInfo", &LocalizedStrings::EmailDebugInfo, "EMail Debug Info"},
    {"Reminder", &LocalizedStrings::Reminder, "Reminder"},
    {"Reminders", &LocalizedStrings::Reminders, "Reminders"},
    {"Once", &LocalizedStrings::Once, "Once"},
    {"Weekly", &LocalizedStrings::Weekly, "Weekly"},
    {"ResetReminders", &LocalizedStrings::ResetReminders, "Reset Reminders"},
    {"Notifications", &LocalizedStrings::Notifications, "Notifications"},
    {"InvalidTable", &LocalizedStrings::InvalidTable, "Table name is invalid."},
    {"NoColumns", &LocalizedStrings::NoColumns, "No Columns defined."},
    {"AddTable", &LocalizedStrings::AddTable, "Add Table"},
    {"EditTable", &LocalizedStrings::EditTable, "Edit Table"},
    {"AddColumn", &LocalizedStrings::AddColumn, "Add Column"},
    {"EditColumn", &LocalizedStrings::EditColumn, "Edit Column"},
    {"SaveQuery", &LocalizedStrings::SaveQuery, "Save Query"},
    {"OpenQuery", &LocalizedStrings::OpenQuery, "Open Query"},
    {"NoQueryEmail", &LocalizedStrings::NoQueryEmail, "There is no query to email."},
    {"NoQuerySave", &LocalizedStrings::NoQuerySave, "There is no query to save."},
    {"QueryInvalid", &LocalizedStrings::QueryInvalid, "Invalid Query"},
    {"QueryExecutionCompleted", &LocalizedStrings::QueryExecutionCompleted, "Query execution completed. Do you want to see the result?"},
    {"QueryWindowNotAvaialble", &LocalizedStrings::QueryWindowNotAvaialble, "Query window is not available to show the result.Creating new query Window."},
    {"CheckedOut", &LocalizedStrings::CheckedOut, "File already checked out."},
    {"NotCheckedOut", &LocalizedStrings::NotCheckedOut, "File not checked out."},
    {"CheckedOutSuccess", &LocalizedStrings::CheckedOutSuccess, "File checked out successfully."},
    {"CheckedInSuccess", &LocalizedStrings::CheckedInSuccess, "File checked in successfully."},
    {"FileCheckedOut", &LocalizedStrings::FileCheckedOut, "File checked out successfully."},
    {"FileCheckedIn", &LocalizedStrings::FileCheckedIn, "File checked in successfully."},
    {"UndoChangesCompleted", &LocalizedStrings::UndoChangesCompleted, "Undo Changes Completed."},
    {"ItemNotLocked", &LocalizedStrings::ItemNotLocked, "Item is not Locked."},
    {"WorkspaceDeleted", &LocalizedStrings::WorkspaceDeleted, "Workspace deleted successfully."},
    {"WorkspaceMappingDeleted", &LocalizedStrings::WorkspaceMappingDeleted, "Workspace mapping deleted successfully."},
    {"AddWorkItem", &LocalizedStrings::AddWorkItem, "Add WorkItem"},
    {"EditWorkItem", &LocalizedStrings::EditWorkItem, "Edit WorkItem"},
    {"WorkItemTypeInvalid", &LocalizedStrings::WorkItemTypeInvalid, "WorkItem type is invalid."},
    {"TitleInvalid", &LocalizedStrings::TitleInvalid, "Title is invalid."},
    {"DescriptionInvalid", &LocalizedStrings::DescriptionInvalid, "Description is invalid."},
    {"AssignedToInvalid", &LocalizedStrings::AssignedToInvalid, "Assigned To is invalid."},
    {"StateIsInvalid", &LocalizedStrings::StateIsInvalid, "State is invalid."},
    {"ReasonIsInvalid", &LocalizedStrings::ReasonIsInvalid, "Reason is invalid."},
    {"NewSolution", &LocalizedStrings::NewSolution, "New Solution"},
    {"OpenSolution", &LocalizedStrings::OpenSolution, "Open Solution"},
    {"CreateBlankSolution", &LocalizedStrings::CreateBlankSolution, "First create a blank solution and then add projects to it."},
    {"SolutionCreated", &LocalizedStrings::SolutionCreated, "Solution Created Successfully."},
    {"CreateSolutionFolder", &LocalizedStrings::CreateSolutionFolder, "Create Solution Folder"},
    {"ProjectName", &LocalizedStrings::ProjectName, "Project Name"},
    {"ItemName", &LocalizedStrings::ItemName, "Item Name"},
    {"ProjectIsNotOpen", &LocalizedStrings::ProjectIsNotOpen, "Project is  not open."},
    {"AddExistingProject", &LocalizedStrings::AddExistingProject, "Add Existing Project"},
    {"AddExistingitem", &LocalizedStrings::AddExistingitem, "Add Existing Item"},
    {"SelectTemplate", &LocalizedStrings::SelectTemplate, "Select Template"},
    {"SelectProject", &LocalizedStrings::SelectProject, "Select Project"},
    {"SelectAssembly", &LocalizedStrings::SelectAssembly, "Select Assembly"},
    {"OpenAssembly", &LocalizedStrings::OpenAssembly, "Open Assembly"},
    {"OpenTestDll", &LocalizedStrings::OpenTestDll, "Open Test dll"},
    {"TestResults", &LocalizedStrings::TestResults, "Test Results"},
    {"Errors", &LocalizedStrings::Errors, "Errors"},
    {"MachineStateChanged", &LocalizedStrings::MachineStateChanged, "Machine state changed."},
    {"UserStateChanged", &LocalizedStrings::UserStateChanged, "User state changed."},
    {"UserCreated", &LocalizedStrings::UserCreated, "User Created Successfully."},
    {"UserRemoved", &LocalizedStrings::UserRemoved, "User Removed successfully."},
    {"UserAddedToGroup", &LocalizedStrings::UserAddedToGroup, "User added to Group."},
    {"UserRemovedFromGroup", &LocalizedStrings::UserRemovedFromGroup, "User removed from Group."},
    {"UserAlreadyUnlocked", &LocalizedStrings::UserAlreadyUnlocked, "The user is already unlocked."},
    {"UserUnlocked", &LocalizedStrings::UserUnlocked, "User Unlocked."},
    {"PasswordNotMatch", &LocalizedStrings::PasswordNotMatch, "Password does not match."},
    {"PasswordChanged", &LocalizedStrings::PasswordChanged, "Password changed successfully."},
    {"NewPassword", &LocalizedStrings::NewPassword, "New Password\n"},
    {"RetypePassword", &LocalizedStrings::RetypePassword, "Retype Password"},
    {"FirstName", &LocalizedStrings::FirstName, "First Name"},
    {"LastName", &LocalizedStrings::LastName, "Last Name"},
    {"LogonName", &LocalizedStrings::LogonName, "Logon Name"},
    {"FirstNameIsInvalid", &LocalizedStrings::FirstNameIsInvalid, "FirstName is invalid."},
    {"LastNameIsInvalid", &LocalizedStrings::LastNameIsInvalid, "LastName is invalid."},
    {"LogonNameIsInvalid", &LocalizedStrings::LogonNameIsInvalid, "LogonName is invalid."},
};

// Sets the locale of messages and the bundle folder for one test, and puts both back.
class LocalizedStringsTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        savedResources_ = NSBundle::mainBundle().resourcePath();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        NSBundle::mainBundle().setResourcePath(savedResources_);
    }

    void useLocale(const char* locale) { setenv("LC_ALL", locale, 1); }

    // A bundle folder of our own holding the given strings tables.
    void useBundleWithTables(std::initializer_list<std::pair<std::string, std::string>> tables) {
        std::filesystem::create_directories(bundle_.path() / "Strings");
        for (const auto& [language, json] : tables) std::ofstream(bundle_.path() / "Strings" / (language + ".json")) << json;
        NSBundle::mainBundle().setResourcePath(bundle_.string());
    }

    TemporaryDirectory bundle_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string savedResources_;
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

TEST_F(LocalizedStringsTest, EveryTextIsItsEnglishTextWithoutATranslation) {
    // The shipped bundle in English, the shipped bundle in a language it has no table for,
    // and a bundle without any strings table.
    for (const char* locale : {"C", "en_US.UTF-8", "ja_JP.UTF-8"}) {
        useLocale(locale);
        for (const Text& text : texts) EXPECT_EQ(text.localized(), text.english) << text.method << " in " << locale;
    }
    useBundleWithTables({});
    useLocale("de_DE.UTF-8");
    for (const Text& text : texts) EXPECT_EQ(text.localized(), text.english) << text.method << " without tables";

    EXPECT_EQ(LocalizedStrings::OK(), "Ok");
    EXPECT_EQ(LocalizedStrings::NewPassword(), "New Password\n");
    EXPECT_EQ(LocalizedStrings::Delete("Bridge1"), "Delete Bridge1?");
    EXPECT_EQ(LocalizedStrings::SelectedItem("Undo"), "Undo the selected item?");
    EXPECT_EQ(LocalizedStrings::iOS7Style(), "iOS7 Style");
    EXPECT_EQ(LocalizedStrings::getLocalizedString(""), "");
}

TEST_F(LocalizedStringsTest, ShippedEnglishTableCoversTheVocabulary) {
    // The English table is what a translator starts from: every key, each its own text (it
    // also holds the texts other classes ask for by themselves).
    const auto path = NSBundle::mainBundle().pathForResource("en", "json", "Strings");
    ASSERT_TRUE(path);
    std::ifstream in(*path);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Value table = Value::fromJSON(json);
    ASSERT_TRUE(table.isDictionary());

    std::set<std::string> expected = {"Delete %@?", "%@ the selected item?"};
    for (const Text& text : texts) expected.insert(text.english);
    std::set<std::string> keys;
    for (const auto& [key, value] : table.asDictionary()) {
        keys.insert(key);
        EXPECT_EQ(value, Value(key)) << key;
    }
    for (const std::string& text : expected) EXPECT_TRUE(keys.count(text)) << text;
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
