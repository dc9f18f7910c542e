// The saved-server lists and forms of the five database modules: what a new record, the list
// and the form of each look like, every failing check in one alert and nothing stored, the
// first equal name as the only duplicate, passwords stored encrypted (read back by the
// independent reader), and a store that refuses the save keeping the form open.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "tests/Controller/DatabaseServerTesting.h"

namespace {

// What one module's list and form are expected to look like. NewRecordTakesModuleDefaults walks
// all five, while RefusalListsEveryMessageInOrder looks them up by name and takes from them the
// screen, the type and the values a new record starts with.
struct Module {
    const char* name;
    const char* screen;
    std::int64_t type;
    // Empty and 0 read alike on the new record, but part ways on saving. For SQL Server (empty)
    // the test sets 1433 itself and expects "2|1433" in the store; for Oracle (0) nothing is set
    // and "3|0" is expected.
    std::optional<std::int64_t> newPort;
    // Empty where the new record's database is expected to be the empty string; MySQL alone starts
    // with a value, as its Charset row is bound to this field.
    std::optional<std::string> newDatabase;
    const char* title;
    CGSize popup;
    std::vector<std::string> headers;
    // One width per header, in the same order; both vectors are compared whole, so a column added
    // to a list needs an entry in each.
    std::vector<double> widths;
    // "title|bind" of the rows of the first two sections.
    std::vector<std::string> server;
    // Rows of the section titled "Login Info". The two modules with Windows Authentication have
    // that switch first.
    std::vector<std::string> login;
    // The check that fails on an empty server field.
    const char* serverMessage;
};

// Built on the first call and shared from then on, so the references handed out by module() hold
// until the statics are destroyed at exit.
const std::vector<Module>& modules() {
    static const std::vector<Module> table = {
        {"MySQL", SCREEN_MYSQL_SERVER, 1, 3306, "latin1", "MySql Server", {600, 480}, {"Name", "Server", "Port", "User"},
         {100, 100, 40, 100}, {"Name|textValue:name", "Server|textValue:server", "Port|numberValue:port", "Charset|textValue:database"},
         {"User|textValue:user", "Password|textValue:password"}, "Server is invalid."},
        {"PostgreSQL", SCREEN_POSTGRESQL_SERVER, 4, 5432, std::nullopt, "PostgreSql Server", {600, 450},
         {"Name", "Server", "Port", "User"}, {100, 100, 60, 100},
         {"Name|textValue:name", "Server|textValue:server", "Port|numberValue:port"},
         {"User|textValue:user", "Password|textValue:password"}, "Server is invalid."},
        {"Oracle", SCREEN_ORACLE_SERVER, 3, 0, std::nullopt, "Oracle Server", {600, 450}, {"Name", "Data Source", "User"},
         {100, 100, 100}, {"Name|textValue:name", "Data Source|textValue:server"},
         {"Windows Authentication|boolValue:winauth", "User|textValue:user", "Password|textValue:password"},
         "Data Source is invalid."},
        {"DB2", SCREEN_DB2_SERVER, 5, 50000, std::nullopt, "DB2 Server", {600, 500}, {"Name", "Server", "Port", "Database", "User"},
         {100, 100, 60, 100, 100},
         {"Name|textValue:name", "Server|textValue:server", "Port|numberValue:port", "Database|textValue:database"},
         {"User|textValue:user", "Password|textValue:password"}, "Server is invalid."},
        {"SQL Server", SCREEN_SQLSERVER, 2, std::nullopt, std::nullopt, "Sql Server", {600, 450}, {"Name", "Data Source", "User"},
         {100, 100, 100}, {"Name|textValue:name", "Data Source|textValue:server"},
         {"Windows Authentication|boolValue:winauth", "User|textValue:user", "Password|textValue:password"},
         "Data Source is invalid."},
    };
    return table;
}

// An unknown name throws, so a mistyped module in a case fails that test instead of checking the
// wrong module.
const Module& module(const std::string& name) {
    for (const Module& m : modules())
        if (m.name == name) return m;
    throw std::invalid_argument(name);
}

// Flattens a section to "title|bind" texts, so that one comparison covers the rows, their order
// and their bindings. An element that is no FormRootElement gives "?" for its title and fails the
// comparison rather than crashing.
std::vector<std::string> rowsOf(const FormSection& section) {
    std::vector<std::string> rows;
    for (const FormElementPtr& element : section.elements()) {
        auto row = std::dynamic_pointer_cast<FormRootElement>(element);
        rows.push_back((row ? row->title() : "?") + "|" + element->bind());
    }
    return rows;
}

// The first element with this binding, in section order, or null if the form has none. The null is
// used to find out whether a module has a database field; the other callers use the result
// unchecked, so the field they name must exist.
FormElementPtr boundTo(const DatabaseServerDetailViewController& form, const std::string& bind) {
    for (const FormSectionPtr& section : form.root()->sections())
        for (const FormElementPtr& element : section->elements())
            if (element->bind() == bind) return element;
    return nullptr;
}

// A record that passes every check of the module.
void fillValid(Server& server, const std::string& name) {
    // Overwrites what the record held, MySQL's "latin1" included: the database becomes "SAMPLE"
    // for all modules. The password goes in encrypted because the check reads the stored text, and
    // a clear one is refused.
    server.setName(name);
    server.setServer("db.example.com");
    server.setUser("admin");
    server.setPassword(CryptoHelper::encrypt("s3cret"));
    server.setDatabase("SAMPLE");
    // A port already set stays: 3306 remains 3306, while Oracle's 0 and a missing port become 1.
    // Module defaults must therefore be set before this call.
    if (server.port().value_or(0) == 0) server.setPort(1);
}

class ServerForms : public DatabaseServerTest {
protected:
    // A form counts as shown once its view stands in a window. isViewLoaded goes first, so that
    // the view is not asked for before it is loaded.
    static bool isShown(UIViewController& form) { return form.isViewLoaded() && form.view()->window(); }
    // Opens the list's add or edit form and waits until it shows: it is built off the main
    // queue.
    static std::shared_ptr<DatabaseServerDetailViewController> open(UIDriver& driver, const MainCollectionViewControllerPtr& grid,
                                                                     const char* action = "add:") {
        // The form of an earlier call is let go first; otherwise the wait below could end on that
        // one when a test opens several forms from the same list.
        grid->dataController()->setLastDetailViewController(nullptr);
        performSelector(*grid->dataController(), action, Value());
        // A fatal assertion cannot be used in a function that returns a value, so a form that
        // never shows is recorded as a failure and the function goes on. Callers have to check the
        // result before using it.
        EXPECT_TRUE(runUntil([&] { return formOf(grid) && isShown(*formOf(grid)); })) << "the form never showed";
        driver.settle();
        return formOf(grid);
    }
};

TEST_F(ServerForms, NewRecordTakesModuleDefaults) {
    for (const Module& m : modules()) {
        SCOPED_TRACE(m.name);
        UIDriver driver("ipad");
        auto grid = showList(driver, m.screen);
        auto list = listOf(grid);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->columnHeaders(), m.headers);
        EXPECT_EQ(list->columnWidths(), m.widths);

        auto form = open(driver, grid);
        ASSERT_TRUE(form);
        auto server = form->currentRow().asObjectOf<Server>();
        ASSERT_TRUE(server);
        // Compared through value_or(0), so a record without a port and one with port 0 both pass
        // where no default is expected.
        EXPECT_EQ(server->port().value_or(0), m.newPort.value_or(0));
        EXPECT_EQ(server->database(), m.newDatabase.value_or(""));
        EXPECT_TRUE(isShown(*form));
        EXPECT_EQ(form->root()->title(), m.title);
        EXPECT_EQ(form->root()->controllerName(), form->className());
        EXPECT_EQ(form->popupContentSize(), m.popup);
        const auto& sections = form->root()->sections();
        ASSERT_EQ(sections.size(), 3u);
        EXPECT_EQ(rowsOf(*sections[0]), m.server);
        EXPECT_EQ(sections[1]->title(), "Login Info");
        EXPECT_EQ(rowsOf(*sections[1]), m.login);
        // The last section holds the Save button alone; it is bound to nothing, hence the empty
        // part after the bar.
        EXPECT_EQ(rowsOf(*sections[2]), std::vector<std::string>{"Save|"});
        auto password = std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:password"));
        ASSERT_TRUE(password);
        EXPECT_TRUE(password->isSecureTextEntry());

        // Saved through the form: the module's type, and a port the form has no field for.
        std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:name"))->setTextValue("first");
        std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:server"))->setTextValue("db.example.com");
        std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:user"))->setTextValue("admin");
        password->setTextValue("s3cret");
        // Present for MySQL (Charset) and DB2 (Database). The other three forms have no such row
        // and skip this.
        if (auto database = std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:database")))
            database->setTextValue("SAMPLE");
        // Set on the record itself, the one the form is editing, to show that saving keeps a value
        // no row displays.
        if (!m.newPort) server->setPort(1433);
        performSelector(*form, "onSave:", Value());
        driver.settle();
        // The streamed text is evaluated when the check fails, and the inner test keeps it from
        // indexing an empty list.
        EXPECT_TRUE(alerts().empty()) << (alerts().empty() ? "" : alerts()[0].message);
        EXPECT_FALSE(isShown(*form)) << "the form closed";
        // The store answers with columns parted by a bar and a newline after each row: "1|3306\n"
        // for MySQL. A second server named "first" would add a line and fail this.
        EXPECT_EQ(store("SELECT type, port FROM Server WHERE name = 'first'"),
                  std::to_string(m.type) + "|" + std::to_string(m.newPort.value_or(1433)) + "\n");
        EXPECT_TRUE(driver.viewWithText("first")) << "the list shows it";
        // Each module saves under the same name, so the table is emptied before the next one;
        // otherwise the query above would find the earlier module's row too.
        store("DELETE FROM Server", true);
    }
}

// Saved servers of a type no module knows are in no list: the first list opened on the store
// says how many and of which types, once, and the store keeps them.
TEST_F(ServerForms, ServersOfAnUnknownTypeAreToldOfOnceAndKept) {
    // One server of a known type and three of two unknown ones: 42 is there twice, so the message
    // must count servers (3) but name each type once, in rising order (12 and 42), not in the
    // order saved.
    savedServer("known", 1);
    savedServer("future-a", 42);
    savedServer("future-b", 42);
    savedServer("future-c", 12);
    UIDriver driver("ipad");
    // Cleared before the list opens, because opening it is what brings up the message.
    MessageHelper::recorder().clear();
    auto grid = showList(driver, SCREEN_MYSQL_SERVER);
    ASSERT_TRUE(driver.settle());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Information");
    EXPECT_EQ(alerts()[0].message,
              "3 saved servers of types 12 and 42 could not be shown: this version does not know those types; they are kept in "
              "the store.");
    EXPECT_TRUE(driver.viewWithText("known"));
    // The alert is closed before the second list opens, so that whatever stands there afterwards
    // comes from that list.
    ASSERT_TRUE(driver.pressAlertButton("OK"));

    MessageHelper::recorder().clear();
    showList(driver, SCREEN_POSTGRESQL_SERVER);
    ASSERT_TRUE(driver.settle());
    // Indexing the first alert is sound here, as the text is evaluated only when the check fails,
    // which means there is one.
    EXPECT_TRUE(alerts().empty()) << alerts()[0].message;
    EXPECT_EQ(store("SELECT type, count(*) FROM Server GROUP BY type ORDER BY type"), "1|1\n12|1\n42|2\n");
}

// A type another program stored as text is told as the store holds it, after the numbers; an
// empty one and none at all are told in words, and the last of a list joins it with "and". The
// records stay as they were. Each case opens its first list on a store of its own.
struct StoredTypes {
    // The tuples for id, name and type, put as they are behind VALUES in the INSERT.
    const char* rows;
    const char* message;
};
// GoogleTest finds this by its name and signature and shows a failing case by its rows; without it
// the struct would be printed as raw bytes.
void PrintTo(const StoredTypes& types, std::ostream* out) { *out << types.rows; }

class UnknownStoredTypes : public ServerForms, public testing::WithParamInterface<StoredTypes> {};

TEST_P(UnknownStoredTypes, AreToldAsTheStoreHoldsThem) {
    savedServer("known", 1);
    // savedServer takes a number for the type, so text, NULL and the empty string have to be
    // written with SQL.
    store(std::string("INSERT INTO Server (id, name, type) VALUES ") + GetParam().rows, true);
    // typeof is compared along with the value, so that a record rewritten as another storage
    // class, such as text turned into a number, is caught even if it prints the same.
    const std::string before = store("SELECT name, typeof(type), type FROM Server ORDER BY id");
    UIDriver driver("ipad");
    MessageHelper::recorder().clear();
    showList(driver, SCREEN_MYSQL_SERVER);
    ASSERT_TRUE(driver.settle());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, GetParam().message);
    EXPECT_TRUE(driver.viewWithText("known"));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(store("SELECT name, typeof(type), type FROM Server ORDER BY id"), before);
}

// The last case is stored as text, 42, NULL, empty, -3 and must be told as -3, 42, the text,
// empty, none: order of kind, not of id. With no named type at all the part about types this
// version does not know is dropped, and one server or several changes "it is" to "they are".
INSTANTIATE_TEST_SUITE_P(
    ServerForms, UnknownStoredTypes,
    testing::Values(
        StoredTypes{"(10, 'typed', 'MySql')", "A saved server of type “MySql” could not be shown: this version does not know "
                                             "that type; it is kept in the store."},
        StoredTypes{"(10, 'typed-a', 'MySql'), (11, 'typed-b', 'MySql')",
                    "2 saved servers of type “MySql” could not be shown: this version does not know that type; they are "
                    "kept in the store."},
        StoredTypes{"(10, 'typeless', NULL)", "A saved server with no type could not be shown: it is kept in the store."},
        StoredTypes{"(10, 'typeless-a', NULL), (11, 'typeless-b', NULL)",
                    "2 saved servers with no type could not be shown: they are kept in the store."},
        StoredTypes{"(10, 'blank', '')", "A saved server with an empty type could not be shown: it is kept in the store."},
        StoredTypes{"(10, 'blank', ''), (11, 'typeless', NULL)",
                    "2 saved servers with an empty type or no type could not be shown: they are kept in the store."},
        StoredTypes{"(10, 'typed', 'MySql'), (11, 'future', 42)",
                    "2 saved servers of types 42 and “MySql” could not be shown: this version does not know those types; "
                    "they are kept in the store."},
        StoredTypes{"(10, 'typed', 'MySql'), (11, 'future', 42), (12, 'typeless', NULL), (13, 'blank', ''), (14, 'past', -3)",
                    "5 saved servers of types -3, 42, “MySql”, an empty type and no type could not be shown: this version "
                    "does not know those types; they are kept in the store."}));

// Calls the list's saveRow directly, without a form. Each case takes a record that would pass,
// spoils it with its change and expects one alert holding the messages of all failing checks,
// joined by CR LF.
TEST_F(ServerForms, RefusalListsEveryMessageInOrder) {
    struct Case {
        const char* module;
        std::function<void(Server&)> change;
        const char* message;
    };
    // The port cases lie outside the range on both sides: 65536 is one above the highest port
    // number, 65535, and 0, a negative number and no port at all are refused as well. The text for
    // an equal name depends on the module: DB2 says "Duplicate Entry.", PostgreSQL "Duplicate
    // Server."
    const std::vector<Case> cases = {
        {"MySQL",
         [](Server& s) {
             // Five fields fail together, yet no charset message is expected, since the database
             // still holds the "SAMPLE" that fillValid gave it.
             s.setName(""); s.setServer(""); s.setUser(""); s.setPassword(""); s.setPort(0);
         },
         "Name is invalid.\r\nServer is invalid.\r\nUser is invalid.\r\nPassword is invalid.\r\nPort is invalid."},
        {"MySQL", [](Server& s) { s.setDatabase(""); }, "Charset invalid."},
        {"MySQL", [](Server& s) { s.setPort(65536); }, "Port is invalid."},
        {"PostgreSQL", [](Server& s) { s.setPort(-5432); }, "Port is invalid."},
        {"PostgreSQL", [](Server& s) { s.setPort(std::nullopt); }, "Port is invalid."},
        {"DB2", [](Server& s) { s.setPort(100000); }, "Port is invalid."},
        {"DB2", [](Server& s) { s.setDatabase(std::nullopt); s.setName("taken"); },
         "Duplicate Entry.\r\nDatabase is invalid."},
        {"PostgreSQL", [](Server& s) { s.setName("taken"); }, "Duplicate Server."},
        {"Oracle", [](Server& s) { s.setServer(std::nullopt); s.setUser(""); }, "Data Source is invalid.\r\nUser is invalid."},
        // Windows Authentication still needs a user and a password.
        {"SQL Server",
         [](Server& s) {
             s.setWinauth(true); s.setServer(""); s.setUser(""); s.setPassword(std::nullopt);
         },
         "Data Source is invalid.\r\nUser is invalid.\r\nPassword is invalid."},
        // The stored text is read for the password: an emptied field encrypts to a text that
        // is not empty, and a clear one that does not read is no password either.
        {"MySQL", [](Server& s) { s.setPassword(CryptoHelper::encrypt("")); }, "Password is invalid."},
        {"Oracle", [](Server& s) { s.setPassword("s3cret"); }, "Password is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + ": " + c.message);
        const Module& m = module(c.module);
        // Saved with the same type as the module under test, because an equal name counts within
        // one type. In the cases that do not use the name it is simply the one record that must be
        // left at the end.
        savedServer("taken", m.type, [](Server& s) { fillValid(s, "taken"); });
        UIDriver driver("ipad");
        auto grid = showList(driver, m.screen);
        auto list = listOf(grid);
        MessageHelper::recorder().clear();
        // Button 1 marks the save as that of a new server, 2 as an edit; the duplicate check
        // depends on it.
        list->setLastClickedButton(1);
        ServerPtr server = Server::Add();
        // The order matters from here on: empty values, then the module's defaults, then valid
        // values that leave a port in place, and the case's change last so that nothing covers it
        // up.
        Util::initObjectWithEmptyString(*server);
        if (m.newPort) server->setPort(*m.newPort);
        if (m.newDatabase) server->setDatabase(*m.newDatabase);
        fillValid(*server, "new");
        c.change(*server);
        EXPECT_FALSE(list->saveRow(Value(server)));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Information");
        EXPECT_EQ(alerts()[0].message, c.message);
        // Drops the refused record from the context, so that it cannot reach the store with a
        // later case's save.
        delegate()->rollbackContext();
        // Puts all names on one line; had the refused server been stored, it would show up beside
        // "taken".
        EXPECT_EQ(store("SELECT group_concat(name) FROM Server"), "taken\n");
        store("DELETE FROM Server", true);
    }
}

TEST_F(ServerForms, OnlyTheFirstEqualNameCountsAndOnlyWithinTheType) {
    UIDriver driver("ipad");
    ServerPtr first = savedServer("alpha", 1, [](Server& s) { fillValid(s, "alpha"); });
    ServerPtr second = savedServer("alpha", 1, [](Server& s) { fillValid(s, "alpha"); });
    ServerPtr other = savedServer("beta", 1, [](Server& s) { fillValid(s, "beta"); });
    savedServer("gamma", 4, [](Server& s) { fillValid(s, "gamma"); });
    auto grid = showList(driver, SCREEN_MYSQL_SERVER);
    auto list = listOf(grid);
    // "gamma" has type 4 and is missing from the MySQL list, which leaves rows 0 and 1 for the two
    // "alpha" and row 2 for "beta".
    ASSERT_EQ(list->count(), 3u);
    struct Case {
        const char* name;
        std::uint64_t button;
        // The row of the list selected at the time of the save; for an edit it tells the record's
        // own name from another's.
        std::int64_t selected;
        ServerPtr server;
        const char* newName;
        bool duplicate;
    };
    // The first record with the name decides. Editing row 0 as "alpha" finds row 0 itself and
    // passes; editing row 1 as "alpha" finds row 0 and is refused, though its name has not
    // changed. With button 4, which is no edit, even row 0 finding itself is a duplicate.
    for (const Case& c : std::vector<Case>{
             {"the first of two equal names, edited", 2, 0, first, "alpha", false},
             {"the second of two equal names, edited", 2, 1, second, "alpha", true},
             {"renamed to another's name", 2, 2, other, "alpha", true},
             {"kept its own name", 2, 2, other, "beta", false},
             {"the same name after another action", 4, 0, first, "alpha", true},
             {"a name used by another type only", 2, 2, other, "gamma", false},
         }) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        list->setLastClickedButton(c.button);
        grid->setSelectedRow(c.selected);
        c.server->setName(c.newName);
        EXPECT_EQ(list->saveRow(Value(c.server)), !c.duplicate);
        EXPECT_EQ(alerts().size(), c.duplicate ? 1u : 0u);
        // The size check above does not stop the test, so the list is tested again before it is
        // indexed.
        if (c.duplicate && !alerts().empty()) {
            EXPECT_EQ(alerts()[0].message, "Duplicate Server.");
        }
        // Takes back a refused rename, such as "beta" to "alpha", so that it does not carry over
        // into the next case.
        delegate()->rollbackContext();
    }
    // A new server may not take a saved one's name.
    MessageHelper::recorder().clear();
    list->setLastClickedButton(1);
    ServerPtr added = Server::Add();
    fillValid(*added, "alpha");
    EXPECT_FALSE(list->saveRow(Value(added)));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Duplicate Server.");
}

TEST_F(ServerForms, ThePasswordIsStoredEncryptedAndKeptWhenUntouched) {
    UIDriver driver("ipad");
    auto grid = showList(driver, SCREEN_POSTGRESQL_SERVER);
    ASSERT_TRUE(open(driver, grid));
    // Typed with the keys as a user would: "Next" moves from User to the Password row and "Done"
    // ends the typing. The port is left alone and keeps its default of 5432.
    ASSERT_TRUE(driver.runScript("tap text \"Name\"\ntype \"Reports\"\ntap text \"Server\"\ntype \"db.example.com\"\n"
                                 "tap text \"User\"\ntype \"postgres\"\ntap text \"Next\"\ntype \"pg-s3cret!\"\n"
                                 "tap text \"Done\"\nwait idle\ntap text \"Save\"\nwait idle"));
    EXPECT_TRUE(alerts().empty());
    std::string stored = store("SELECT password FROM Server WHERE name = 'Reports'");
    ASSERT_FALSE(stored.empty());
    // Removes the newline the store puts after the row, which is no part of the encrypted text;
    // the comparisons further down add it again.
    stored.pop_back();
    // Not finding the clear text would also hold for a garbled one, so the next line decrypts it
    // as well.
    EXPECT_EQ(stored.find("pg-s3cret!"), std::string::npos);
    EXPECT_EQ(readerDecrypt(stored), "pg-s3cret!");

    // Saved again untouched: the field showed the stored text, which stays as it was.
    ASSERT_TRUE(driver.tap("Reports"));
    ASSERT_TRUE(open(driver, grid, "edit:"));
    ASSERT_TRUE(driver.runScript("tap text \"Save\"\nwait idle"));
    EXPECT_TRUE(alerts().empty());
    // The text must be the very same: if the form took the stored text for a newly typed password,
    // it would be encrypted a second time and differ here.
    EXPECT_EQ(store("SELECT password FROM Server WHERE name = 'Reports'"), stored + "\n");

    // Emptied: refused, the form stays open, the stored password stays.
    ASSERT_TRUE(driver.tap("Reports"));
    auto form = open(driver, grid, "edit:");
    ASSERT_TRUE(form);
    std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:password"))->setTextValue("");
    performSelector(*form, "onSave:", Value());
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Password is invalid.");
    EXPECT_TRUE(isShown(*form));
    EXPECT_EQ(store("SELECT password FROM Server WHERE name = 'Reports'"), stored + "\n");

    // A new one is encrypted afresh.
    MessageHelper::recorder().clear();
    // Goes into the form the refusal left open, so this also shows that a form can be saved after
    // a failed attempt.
    std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, "textValue:password"))->setTextValue("n3w-s3cret");
    performSelector(*form, "onSave:", Value());
    driver.settle();
    EXPECT_TRUE(alerts().empty());
    std::string changed = store("SELECT password FROM Server WHERE name = 'Reports'");
    ASSERT_FALSE(changed.empty());
    changed.pop_back();
    EXPECT_EQ(readerDecrypt(changed), "n3w-s3cret");
}

TEST_F(ServerForms, AStoreThatRefusesTheSaveKeepsTheFormOpen) {
    UIDriver driver("ipad");
    auto grid = showList(driver, SCREEN_DB2_SERVER);
    auto form = open(driver, grid);
    ASSERT_TRUE(form);
    // All the fields DB2 checks except the port, which stays at the default of 50000 that the last
    // line of the test looks for.
    for (const auto& [bind, text] : std::vector<std::pair<std::string, std::string>>{
             {"textValue:name", "warehouse"}, {"textValue:server", "db2.example.com"}, {"textValue:database", "SAMPLE"},
             {"textValue:user", "db2inst1"}, {"textValue:password", "d2-s3cret!"}})
        std::dynamic_pointer_cast<FormEntryElement>(boundTo(*form, bind))->setTextValue(text);
    // The trigger aborts any insert into the table, so the record passes the module's checks and
    // fails at the write itself. That is why the alert is titled "Error" here and not
    // "Information" as for a failed check.
    store("CREATE TRIGGER refuse BEFORE INSERT ON Server BEGIN SELECT RAISE(ABORT, 'disk full'); END;", true);
    performSelector(*form, "onSave:", Value());
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_TRUE(isShown(*form)) << "the form stays open";
    // A failed save must not mark the row as saved, as the same record is saved again below.
    EXPECT_FALSE(form->savedCurrentRow());
    EXPECT_EQ(store("SELECT count(*) FROM Server"), "0\n");

    // Once the store takes it, the same form saves it.
    store("DROP TRIGGER refuse;", true);
    MessageHelper::recorder().clear();
    performSelector(*form, "onSave:", Value());
    driver.settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(isShown(*form));
    // Exactly one line: a record left over from the refused attempt would appear as a second one.
    EXPECT_EQ(store("SELECT name, type, port FROM Server"), "warehouse|5|50000\n");
}

// A form is built on another queue (BaseViewController::ShowDetail), which may still be at it
// while the program ends and destroys what it made: the form reads the module it was made for
// from itself, not from the table of modules.
TEST(ServerFormAtExit, AFormBuiltWhileTheProgramEndsReadsItsOwnModule) {
    // In this style the child process runs the test binary anew instead of going on from a fork,
    // which suits a test that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // What every server form reads, made before the end is arranged, so that it lasts
            // until the form is built.
            std::make_shared<QuickDetailViewController>()->createForm();
            static std::promise<void> ending;
            static std::thread building;
            std::atexit([] {
                // Exit handlers and the destructors of statics run in reverse order. The promise
                // and the thread were made before this handler was registered, so they still exist
                // when it runs; what was made after it is already gone.
                ending.set_value();
                // Holds up the exit until the form is built. It also has to come before the
                // thread's destructor, which ends the program abnormally if the thread was never
                // joined.
                building.join();
            });
            // The table of modules is made after: the end destroys it before the form is built.
            auto form = std::make_shared<DatabaseServerDetailViewController>(APP_MYSQL);
            building = std::thread([form, started = ending.get_future()]() mutable {
                // Keeps the thread from building until the exit handler gives the sign, so the
                // form is built during the exit and not by chance before it.
                started.wait();
                // The child reports through stderr, which EXPECT_EXIT matches against "built".
                // With any number of sections other than three (server, login, Save) nothing is
                // printed and the test fails, even if the exit code is 0.
                if (form->createForm()->sections().size() == 3) std::fputs("built\n", stderr);
            });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "built");
}

}  // namespace
