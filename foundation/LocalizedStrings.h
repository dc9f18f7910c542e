#pragma once

// Every text the application shows, one class method per text. The English text is the key
// of the strings table of the user's language (resources/Strings/<language>.json); a
// language without a table, or a key without an entry, gives the English text unchanged.
// The user's languages are the stored list under "AppleLanguages" when there is one (the
// preferences store English alone there when the device's language is not followed), else
// the locale of messages. Callable from any thread.

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/foundation/Value.h"

class LocalizedStrings {
public:
    LocalizedStrings() = delete;

    // The translation of `text` in the user's language, else `text` itself ("" for "").
    static std::string getLocalizedString(const std::string& text);
    // The translation of `key` in a named strings table (Strings/<table>/<language>.json) of
    // a bundle folder (the main bundle's for ""), else the key itself.
    static std::string localizedStringFromTable(const std::string& key, const std::string& table,
                                                const std::string& bundlePath = "");
    // Hears every key asked of the default table (getLocalizedString, getMessageWithFormat and
    // every text method), on the asking thread, with the tables locked: it must not ask for
    // texts itself. Tests use it to list the texts the English table lacks; empty: none.
    using KeyRecorder = std::function<void(const std::string& key)>;
    static void setKeyRecorder(KeyRecorder recorder);
    // The user-defaults key of the stored language list.
    static constexpr const char* kAppleLanguagesKey = "AppleLanguages";

    // The format filled as getMessageWithFormat fills it, without translating it first.
    static std::string fillFormat(const std::string& format, std::initializer_list<::Value> arguments);
    // The translation of `format` filled with the arguments: "%@" takes the next argument's
    // text, "%1$@" a numbered one, "%%" is a percent sign.
    static std::string getMessageWithFormat(const std::string& format, std::initializer_list<::Value> arguments);

    // "Delete %@?" filled with the name.
    static std::string Delete(const ::Value& name);
    // "%@ the selected item?" filled with the verb.
    static std::string SelectedItem(const ::Value& verb);
    // "iOS7 " and the localized "Style": only the second word is translated.
    static std::string iOS7Style();

    // Alert titles, buttons and common words.
    static std::string Error();
    static std::string Information();
    static std::string Confirmation();
    static std::string OK();
    static std::string Cancel();
    static std::string Yes();
    static std::string No();
    static std::string New();
    static std::string Open();
    static std::string Close();
    static std::string Save();
    static std::string Add();
    static std::string Edit();
    static std::string Delete();
    static std::string Detail();
    static std::string None();
    static std::string Search();
    static std::string Options();
    static std::string Start();
    static std::string Stop();
    static std::string Result();
    static std::string Record();
    static std::string Table();
    static std::string List();
    static std::string Local();
    static std::string Online();
    static std::string Date();
    static std::string feature();
    static std::string Yours();
    static std::string Backup();

    // Paging (the pager popup).
    static std::string First();
    static std::string Previous();
    static std::string Next();
    static std::string Last();

    // Filter and sort.
    static std::string Filter();
    static std::string Sort();
    static std::string SortColumns();
    static std::string Column();
    static std::string Operator();
    static std::string Value();
    static std::string Order();
    static std::string Ascending();
    static std::string Descending();
    static std::string EqualTo();
    static std::string NotEqualTo();
    static std::string GreaterThan();
    static std::string GreaterThanOrEqualTo();
    static std::string LessThan();
    static std::string LessThanOrEqualTo();
    static std::string Contains();
    static std::string NotContains();
    static std::string And();
    static std::string Or();

    // Connection fields (form labels and grid column headers).
    static std::string Name();
    static std::string Server();
    static std::string Port();
    static std::string User();
    static std::string Password();
    static std::string LoginInfo();
    static std::string Timeout();
    static std::string SSL();
    static std::string BridgeServer();
    static std::string Database();
    static std::string DataSource();
    static std::string WindowsAuthentication();
    static std::string Machine();
    static std::string Domain();
    static std::string TFSUrl();

    // Validation of saved connections and records.
    static std::string InvalidData();
    static std::string NameInvalid();
    static std::string ServerInvalid();
    static std::string UserInvalid();
    static std::string PasswordInvalid();
    static std::string PortInvalid();
    static std::string DataSourceInvalid();
    static std::string DatabaseInvalid();
    static std::string MachineInvalid();
    static std::string DomainInvalid();
    static std::string BridgeServerInvalid();
    static std::string TimeoutInvalid();
    static std::string CharSetInvalid();
    static std::string TFSUrlIsInvalid();
    static std::string DuplicateServer();
    static std::string DuplicateEntry();
    static std::string InvalidName();

    // Rows, selection and outcomes.
    static std::string PleaseSelectRow();
    static std::string DeleteRecord();
    static std::string UndoSelectedItem();
    static std::string UnlockSelectedItem();
    static std::string DataHasChanged();
    static std::string OperationSuccessful();
    static std::string OperationFailed();
    static std::string SaveSuccess();

    // Files, export and mail.
    static std::string FileBrowser();
    static std::string CreateFolder();
    static std::string FolderCreated();
    static std::string FolderExists();
    static std::string NoDrive();
    static std::string InvalidDirectory();
    static std::string InvalidFileName();
    static std::string FileAlreadyExists();
    static std::string FileAlreadyExistsOverwrite();
    static std::string ImportCSV();
    static std::string NoDataEmail();
    static std::string MailNotConfigured();
    static std::string AttachedCSV();
    static std::string MailCSV();
    static std::string MailPDF();
    static std::string MailXLS();
    static std::string SaveCSV();
    static std::string SavePDF();
    static std::string SaveXLS();

    // Preferences.
    static std::string Preferences();
    static std::string PreferencesUpdated();
    static std::string Defaults();
    static std::string Others();
    static std::string Style();
    static std::string ImageTheme();
    static std::string TilesTheme();
    static std::string BarTheme();
    static std::string Tiles();
    static std::string Rows();
    static std::string AutofitFont();
    static std::string SSLValidation();
    static std::string HideStatusbar();
    static std::string IncomeingPort();
    static std::string Language();
    static std::string Restart();
    static std::string Background();
    static std::string Gradient();
    static std::string Debug();
    static std::string EmailDebugInfo();

    // Reminders.
    static std::string Reminder();
    static std::string Reminders();
    static std::string Once();
    static std::string Weekly();
    static std::string ResetReminders();
    static std::string Notifications();

    // Database modules, table designer and Query Studio.
    static std::string InvalidTable();
    static std::string NoColumns();
    static std::string AddTable();
    static std::string EditTable();
    static std::string AddColumn();
    static std::string EditColumn();
    static std::string SaveQuery();
    static std::string OpenQuery();
    static std::string NoQueryEmail();
    static std::string NoQuerySave();
    static std::string QueryInvalid();
    static std::string QueryExecutionCompleted();
    static std::string QueryWindowNotAvaialble();

    // Team Foundation Server.
    static std::string CheckedOut();
    static std::string NotCheckedOut();
    static std::string CheckedOutSuccess();
    static std::string CheckedInSuccess();
    static std::string FileCheckedOut();
    static std::string FileCheckedIn();
    static std::string UndoChangesCompleted();
    static std::string ItemNotLocked();
    static std::string WorkspaceDeleted();
    static std::string WorkspaceMappingDeleted();
    static std::string AddWorkItem();
    static std::string EditWorkItem();
    static std::string WorkItemTypeInvalid();
    static std::string TitleInvalid();
    static std::string DescriptionInvalid();
    static std::string AssignedToInvalid();
    static std::string StateIsInvalid();
    static std::string ReasonIsInvalid();

    // Visual Studio.
    static std::string NewSolution();
    static std::string OpenSolution();
    static std::string CreateBlankSolution();
    static std::string SolutionCreated();
    static std::string CreateSolutionFolder();
    static std::string ProjectName();
    static std::string ItemName();
    static std::string ProjectIsNotOpen();
    static std::string AddExistingProject();
    static std::string AddExistingitem();
    static std::string SelectTemplate();
    static std::string SelectProject();
    static std::string SelectAssembly();
    static std::string OpenAssembly();
    static std::string OpenTestDll();
    static std::string TestResults();
    static std::string Errors();

    // Windows machines and users.
    static std::string MachineStateChanged();
    static std::string UserStateChanged();
    static std::string UserCreated();
    static std::string UserRemoved();
    static std::string UserAddedToGroup();
    static std::string UserRemovedFromGroup();
    static std::string UserAlreadyUnlocked();
    static std::string UserUnlocked();
    static std::string PasswordNotMatch();
    static std::string PasswordChanged();
    static std::string NewPassword();
    static std::string RetypePassword();
    static std::string FirstName();
    static std::string LastName();
    static std::string LogonName();
    static std::string FirstNameIsInvalid();
    static std::string LastNameIsInvalid();
    static std::string LogonNameIsInvalid();
};
