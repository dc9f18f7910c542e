// The log-ons of the server modules against the fake bridge (tests/fixtures/bridge/modules/
// *-logon.json): the exact list each sends, its passwords read back under the session token
// by the independent reader, and what becomes of the per-server token.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bridge/BridgeCaller.h"
#include "foundation/CryptoHelper.h"
#include "foundation/Server.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "tests/bridge/BridgeTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Override = FakeBridge::Override;
using LogOn = void (*)(const ServerPtr&, BridgeCaller::Delegate, BridgeCaller::ResponseHandler);

// The fixture installs this as the session token. It is also the last item of every list in the
// table below, and the key under which the passwords are sent.
constexpr const char* logOnSessionToken = "4c1f7e0a-9d55-4d8e-8a43-2f0b1c6e9a11";
// In place before each test, so a log-on that fails can be shown to have left it alone.
constexpr const char* oldToken = "token-of-the-server-before";

// Records hold their passwords encrypted, so a test has to store them through the same helper.
// Plain text in that field is a case of its own: it cannot be read back.
std::optional<std::string> encrypted(const std::string& password) { return CryptoHelper::encrypt(password); }

// One module's log-on as its fixture accepts it.
struct Module {
    // Also the key by which one test finds its row, so names must be unique.
    const char* name;
    // The log-on functions share one signature, which lets a loop call each of them through this
    // pointer.
    LogOn logOn;
    const char* type;
    // Applied to a new Server each time, so what one test changes in its record does not reach the
    // next.
    std::function<void(Server&)> fill;  // a record the fixture accepts
    // Order matters, as the bridge reads by position. Fields that a module does not use are simply
    // absent: Oracle's record has a port, but its list has none.
    Array decrypted;                    // the list the bridge reads, passwords decrypted
    // Counted from zero in the decrypted list. Access has two, because its file has a password
    // besides the user's.
    std::vector<std::size_t> passwords; // their positions
    const char* token;                  // the fixture's
    const char* refusal;                // the fixture's message for a wrong password
};

// Built once and kept for the life of the program, so the references that tests hold to its rows
// stay valid. Some tests pick rows by index (0 MySQL, 2 Oracle, 3 DB2, 5 Access), so a new module
// belongs at the end.
const std::vector<Module>& modules() {
    static const std::vector<Module> table = {
        {"MySQL", &BridgeCaller::GetMySqlToken, "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql",
         [](Server& s) {
             // For MySQL the database field carries the character set, which is sent fourth, after
             // the user.
             s.setServer("mysql.example.com"); s.setPort(3306); s.setUser("root"); s.setDatabase("latin1");
             s.setPassword(encrypted("my-s3cret!"));
         },
         {"mysql.example.com", 3306, "root", "latin1", "my-s3cret!", logOnSessionToken}, {4}, "3f6b2e1d-8c47-4a90-b1d5-7e2a9c0f4b68",
         "Access denied for user 'root'@'mysql.example.com'."},
        {"PostgreSQL", &BridgeCaller::GetPostgreSqlToken, "Dornvale.Bridge.PostgreSql.Connection, Dornvale.Bridge.PostgreSql",
         [](Server& s) {
             s.setServer("db.example.com"); s.setPort(5432); s.setUser("postgres"); s.setPassword(encrypted("pg-s3cret!"));
         },
         {"db.example.com", 5432, "postgres", "pg-s3cret!", logOnSessionToken}, {3}, "e91f4c2b-7a0d-4f63-b5e8-2c9d1a7f6b30",
         "Password authentication failed for user."},
        {"Oracle", &BridgeCaller::GetOracleToken, "Dornvale.Bridge.Oracle.Connection, Dornvale.Bridge.Oracle",
         [](Server& s) {
             // No Windows Authentication stored counts as off.
             s.setServer("orcl.example.com"); s.setPort(0); s.setUser("system"); s.setPassword(encrypted("or-s3cret!"));
         },
         {"orcl.example.com", "system", "or-s3cret!", "N", logOnSessionToken}, {2}, "a2c94e7b-51d3-4f0e-9b68-0d7f3e1a5c29",
         "ORA-01017: invalid username/password; logon denied"},
        {"DB2", &BridgeCaller::GetDB2Token, "Dornvale.Bridge.DB2.Connection, Dornvale.Bridge.DB2",
         [](Server& s) {
             // The database comes before the user in this list, the other way round from MySQL,
             // though the password lands at position 4 in both.
             s.setServer("db2.example.com"); s.setPort(50000); s.setDatabase("SAMPLE"); s.setUser("db2inst1");
             s.setPassword(encrypted("d2-s3cret!"));
         },
         {"db2.example.com", 50000, "SAMPLE", "db2inst1", "d2-s3cret!", logOnSessionToken}, {4}, "c71a3d9e-6f02-4b85-8e4c-1a9d7b3f0e56",
         "SQL30082N Security processing failed: user name and/or password invalid."},
        {"SQL Server", &BridgeCaller::GetSqlServerToken, "Dornvale.Bridge.Sql.Connection, Dornvale.Bridge.Sql",
         [](Server& s) {
             // Windows Authentication switched on is sent as "S" after the password; the Oracle
             // row, which stores none, sends "N" in that place.
             s.setServer("sql.example.com"); s.setUser("sa"); s.setPassword(encrypted("sq-s3cret!")); s.setWinauth(true);
         },
         {"sql.example.com", "sa", "sq-s3cret!", "S", logOnSessionToken}, {2}, "5d8e0f3a-2b6c-4e91-a7d4-c3f1b9e06a72",
         "Login failed for user 'sa'."},
        {"Access", &BridgeCaller::GetAccessToken, "Dornvale.Bridge.Access.Connection, Dornvale.Bridge.Access",
         [](Server& s) {
             // The server field holds the path of the database file.
             s.setServer("C:\\Data\\Northwind.accdb"); s.setUser("Admin"); s.setPassword(encrypted("ac-s3cret!"));
             // The database field holds the file's own password, so it is stored encrypted like
             // the user's and sent right after it.
             s.setDatabase(encrypted("nw-s3cret!"));
         },
         {"C:\\Data\\Northwind.accdb", "Admin", "ac-s3cret!", "nw-s3cret!", logOnSessionToken}, {2, 3},
         "e4b07c2f-9a13-4d6e-b5f8-2c0e7a9d1b34", "Not a valid password."},
        {"Windows", &BridgeCaller::GetWindowsToken, "Dornvale.Bridge.Windows.Token, Dornvale.Bridge.Windows",
         [](Server& s) {
             s.setServer("win.example.com"); s.setUser("administrator"); s.setPassword(encrypted("wn-s3cret!"));
             // The domain follows the password in the list, which keeps the password at position
             // 2.
             s.setDomain("EXAMPLE");
         },
         {"win.example.com", "administrator", "wn-s3cret!", "EXAMPLE", logOnSessionToken}, {2}, "09d6f1b3-7e2a-4c58-a0b9-6f3e8d2c1a47",
         "The user name or password is incorrect."},
        {"TFS", &BridgeCaller::GetTFSToken, "Dornvale.Bridge.TFS.Connection, Dornvale.Bridge.TFS",
         [](Server& s) {
             s.setServer("https://tfs.example.com/tfs"); s.setUser("builder"); s.setPassword(encrypted("tf-s3cret!"));
         },
         {"https://tfs.example.com/tfs", "builder", "tf-s3cret!", logOnSessionToken}, {2}, "7b2e9d4c-0a61-4f37-8c95-e1d3a6b0f428",
         "TF30063: You are not authorized to access tfs.example.com."},
    };
    return table;
}

// Returns a new record on each call, so a test may spoil it without changing the table or another
// test's record.
ServerPtr recordOf(const Module& module) {
    auto server = std::make_shared<Server>();
    module.fill(*server);
    return server;
}

// Points the application at a fake bridge and gives it a session and an old per-server token. The
// tests then log on through logOn and look at what the bridge received, what the handler counted
// and which token is left.
class ServerLogOnTest : public BridgeCallerTest {
protected:
    // The base class goes first, so that the address and the two tokens given here are the last
    // ones written.
    void SetUp() override {
        BridgeCallerTest::SetUp();
        pointAt(bridge);
        BridgeCaller::setToken(logOnSessionToken);
        BridgeCaller::setAppToken(oldToken);
    }
    // Logs on and waits for the reply to reach the screen; the handler's calls are counted.
    void logOn(const Module& module, const ServerPtr& server) {
        // Compared with a count taken beforehand, because one screen serves several log-ons within
        // a test.
        const int before = screen->completed;
        module.logOn(server, screen, [this](const BridgeResponsePtr&) { ++handled; });
        // A refused or failed call completes on the screen as well, so this wait suits both
        // outcomes. When it fails it leaves only this helper; the test itself goes on.
        ASSERT_TRUE(runUntil([&] { return screen->completed > before; }));
    }

    FakeBridge bridge;
    std::shared_ptr<CountingScreen> screen = std::make_shared<CountingScreen>();
    int handled = 0;
};

TEST_F(ServerLogOnTest, EachModuleSendsItsListAndTakesTheTokenItGets) {
    for (const Module& module : modules()) {
        SCOPED_TRACE(module.name);
        // The request list and the counter start afresh for each module, so the ones expected
        // below belong to this log-on alone.
        bridge.clearRequests();
        handled = 0;
        logOn(module, recordOf(module));
        ASSERT_EQ(bridge.requestCount(), 1u);
        const auto sent = bridge.requests()[0];
        EXPECT_EQ(sent.path, "/api/Bridge");
        EXPECT_EQ(sent.json["Type"], Value(module.type));
        EXPECT_EQ(sent.json["Method"], Value("GetToken"));
        // Compares the whole list after decryption, so a field that is missing, added or out of
        // order fails here too.
        EXPECT_EQ(sent.decryptedParameters, Value(module.decrypted));
        // Never the stored text, never the clear one.
        for (std::size_t position : module.passwords) {
            // This is the list as it went over the wire, unlike decryptedParameters, so the
            // password in it must not be readable.
            const Value& password = sent.json["Parameters"][position];
            EXPECT_NE(password, module.decrypted[position]);
            EXPECT_NE(password, recordOf(module)->password().value_or(""));
        }
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(BridgeCaller::AppToken(), module.token);
        EXPECT_TRUE(alerts().empty());
    }
}

// The fake bridge reads the passwords itself, whatever python3 the PATH names first: a slow
// or broken one once failed these log-ons on a developer's machine.
TEST_F(ServerLogOnTest, TheBridgeReadsThePasswordsWhateverPythonThePathNames) {
    TemporaryDirectory folder;
    const std::string broken = folder.string() + "/python3";
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // before it is made executable.
    std::ofstream(broken) << "#!/bin/sh\nexit 1\n";
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
    // Puts the folder in front of the PATH for the rest of the test. The destructor puts the old
    // value back even when an ASSERT leaves early, and it runs before the folder's own, as the
    // folder was declared first.
    struct PathFirst {
        // A member initialiser runs before the constructor's body, so this captures the PATH as it
        // was before the change.
        const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        explicit PathFirst(const std::string& folder) { ::setenv("PATH", (folder + ":" + saved).c_str(), 1); }
        ~PathFirst() { ::setenv("PATH", saved.c_str(), 1); }
    } path(folder.string());

    // Access is the row with two encrypted fields, so the bridge has to decrypt twice for one
    // list.
    const Module& access = modules()[5];
    logOn(access, recordOf(access));
    ASSERT_EQ(bridge.requestCount(), 1u);
    EXPECT_EQ(bridge.requests()[0].decryptedParameters, Value(access.decrypted));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(BridgeCaller::AppToken(), access.token);
}

// The bridge answers but turns the password down: its own message must reach the user, the handler
// must stay silent and the earlier token must survive.
TEST_F(ServerLogOnTest, ARefusedLogOnShowsTheBridgesMessageAndKeepsTheOldToken) {
    for (const Module& module : modules()) {
        SCOPED_TRACE(module.name);
        // Alerts add up in a shared recorder; without this the count of one would fail from the
        // second module on.
        MessageHelper::recorder().clear();
        handled = 0;
        auto server = recordOf(module);
        // Encrypted properly, so the record can be read and sent, and it is the bridge that
        // refuses the password.
        server->setPassword(encrypted("wrong"));
        logOn(module, server);
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(BridgeCaller::AppToken(), oldToken);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Error");
        EXPECT_EQ(alerts()[0].message, module.refusal);
    }
}

TEST_F(ServerLogOnTest, ASuccessWithoutATokenOrAFailedCallKeepsTheOldToken) {
    // One module stands for the rest here; the table above changes the reply and not the record.
    const Module& mysql = modules()[0];
    struct Case {
        const char* name;
        Override override;
        const char* alert;  // "" for none
    };
    // The first three replies report success, but their first row is missing, empty or not text,
    // so each counts as holding no token. The last is a failure of the call itself.
    for (const Case& c : std::vector<Case>{
             {"no rows", Override{.body = R"({"Success":true,"Message":null,"Rows":[]})"}, "The server's log-on reply holds no token."},
             {"empty text", Override{.body = R"({"Success":true,"Rows":[""]})"}, "The server's log-on reply holds no token."},
             {"a number", Override{.body = R"({"Success":true,"Rows":[42]})"}, "The server's log-on reply holds no token."},
             // The screen shows transport failures; the caller adds nothing.
             {"HTTP 500", Override{.status = 500, .body = R"({"Message":"boom"})"}, ""},
         }) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        handled = 0;
        // Stays in force until the next case replaces it, so each log-on meets its own reply.
        bridge.setOverride(c.override);
        logOn(mysql, recordOf(mysql));
        // Lets late work finish first, so that the checks for a silent handler and for no alert
        // are not made too early.
        ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(BridgeCaller::AppToken(), oldToken);
        // Tests the first character: an empty string means that no alert is expected.
        if (*c.alert) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].title, "Error");
            EXPECT_EQ(alerts()[0].message, c.alert);
        } else {
            EXPECT_TRUE(alerts().empty());
            // The failure is not lost: it is found as the error of the last reply the screen
            // received.
            EXPECT_TRUE(screen->last()->error);
        }
    }
}

// The bridge reads the list by position: a list that would be wrong is not sent at all.
TEST_F(ServerLogOnTest, ARecordThatCannotLogOnSendsNothingAndSaysWhy) {
    const auto& m = modules();
    // The name must be in the table, because the result of the search is dereferenced without a
    // check.
    auto module = [&](const char* name) -> const Module& {
        return *std::find_if(m.begin(), m.end(), [&](const Module& candidate) { return std::string(candidate.name) == name; });
    };
    struct Case {
        const char* module;
        std::function<void(Server&)> spoil;
        const char* message;
    };
    // A field that is empty and one that is not set are both reported as missing. For passwords
    // there is a further difference: text that cannot be decrypted "cannot be read", while an
    // encrypted empty string decrypts to nothing and so counts as no password.
    for (const Case& c : std::vector<Case>{
             {"MySQL", [](Server& s) { s.setPassword("not encrypted"); }, "The saved server's password cannot be read."},
             {"MySQL", [](Server& s) { s.setPort(std::nullopt); }, "The saved server has no port."},
             {"Oracle", [](Server& s) { s.setServer(""); }, "The saved server has no server name."},
             {"DB2", [](Server& s) { s.setDatabase(std::nullopt); }, "The saved server has no database."},
             {"SQL Server", [](Server& s) { s.setUser(""); }, "The saved server has no user name."},
             {"Access", [](Server& s) { s.setServer(std::nullopt); }, "The saved database has no file path."},
             {"Access", [](Server& s) { s.setDatabase("not encrypted"); }, "The saved database password cannot be read."},
             {"Windows", [](Server& s) { s.setDomain(""); }, "The saved server has no domain."},
             {"Windows", [](Server& s) { s.setPassword(std::nullopt); }, "The saved server has no password."},
             {"TFS", [](Server& s) { s.setPassword(encrypted("")); }, "The saved server has no password."},
             {"TFS", [](Server& s) { s.setServer(std::nullopt); }, "The saved server has no TFS Url."},
         }) {
        SCOPED_TRACE(std::string(c.module) + ": " + c.message);
        MessageHelper::recorder().clear();
        auto server = recordOf(module(c.module));
        c.spoil(*server);
        bool called = false;
        // Calls the module directly. The fixture's logOn waits for a completed call, and here no
        // call may even start.
        module(c.module).logOn(server, screen, [&](const BridgeResponsePtr&) { called = true; });
        ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
        EXPECT_FALSE(called);
        // One alert exactly: the first thing wrong is reported and the log-on stops there.
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Error");
        EXPECT_EQ(alerts()[0].message, c.message);
    }
    // Without a session nothing can be encrypted for the bridge.
    MessageHelper::recorder().clear();
    // Comes after the cases above, which need the session that this removes.
    BridgeCaller::setToken(std::nullopt);
    module("TFS").logOn(recordOf(module("TFS")), screen, nullptr);
    // Checked without turning the run loop, so the refusal has to be shown before the log-on
    // returns.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "There is no bridge session: log on to the bridge first.");

    // Neither count was reset along the way, so these zeros cover every case above as well.
    EXPECT_EQ(bridge.requestCount(), 0u);
    EXPECT_EQ(screen->started, 0);
    EXPECT_EQ(BridgeCaller::AppToken(), oldToken);
}

// Database passwords are optional: none goes as "" in its place, and so does the MySQL
// character set.
TEST_F(ServerLogOnTest, AnAbsentOptionalFieldGoesAsEmptyText) {
    const auto& m = modules();
    struct Case {
        // A reference into the table, which lives until the program ends; the change below is made
        // to a copy of the record.
        const Module& module;
        std::function<void(Server&)> change;
        std::size_t position;
    };
    // An absent value, an empty one and the encryption of an empty one must all give the same
    // result. Positions count from zero: 3 is the MySQL character set or the Access file password,
    // and the others are user passwords.
    for (const Case& c : std::vector<Case>{
             {m[0], [](Server& s) { s.setDatabase(std::nullopt); }, 3},
             {m[0], [](Server& s) { s.setPassword(std::nullopt); }, 4},
             {m[2], [](Server& s) { s.setPassword(""); }, 2},
             {m[3], [](Server& s) { s.setPassword(encrypted("")); }, 4},
             {m[5], [](Server& s) { s.setDatabase(std::nullopt); }, 3},
         }) {
        SCOPED_TRACE(std::string(c.module.name) + " " + std::to_string(c.position));
        bridge.clearRequests();
        auto server = recordOf(c.module);
        c.change(*server);
        logOn(c.module, server);
        ASSERT_EQ(bridge.requestCount(), 1u);
        // Taken from the raw request, because the empty text must go out as it is and not as an
        // encrypted empty string.
        const Value sent = bridge.requests()[0].json["Parameters"];
        // The list must keep its length. MySQL without a password still sends six items, with ""
        // at 4 and the session token at 5; dropping the field would move the token into the
        // password's place.
        ASSERT_EQ(sent.count(), c.module.decrypted.size());
        EXPECT_EQ(sent[c.position], Value(""));
        EXPECT_EQ(sent[sent.count() - 1], Value(logOnSessionToken));
    }
}

// ----- Visual Studio: the machine's own bridge -----

class VisualStudioLogOnTest : public ServerLogOnTest {
protected:
    // Pending alerts are shared by the whole program, so they are thrown away on both sides of a
    // test; a leftover confirmation would upset the count in answer.
    void SetUp() override {
        ServerLogOnTest::SetUp();
        UIAlertView::discardAll();
    }
    void TearDown() override {
        UIAlertView::discardAll();
        ServerLogOnTest::TearDown();
    }
    // Takes the port and the SSL setting from the given bridge, so the same record works for a
    // plain server and for one with TLS.
    ServerPtr machineRecord(const FakeBridge& at) {
        auto server = std::make_shared<Server>();
        server->setServer("127.0.0.1");
        server->setPort(at.port());
        server->setSsl(at.isTLS());
        server->setUser("developer");
        server->setPassword(encrypted("vs-s3cret!"));
        return server;
    }
    // Answers the confirmation, which must be up (error alerts may stand beside it).
    static void answer(std::int64_t button) {
        std::vector<UIAlertViewPtr> questions;
        for (const UIAlertViewPtr& alert : UIAlertView::pendingAlerts())
            if (alert->title() == "Confirmation") questions.push_back(alert);
        // Exactly one question must be waiting, or the button would be pressed on an alert of some
        // other log-on.
        ASSERT_EQ(questions.size(), 1u);
        const UIAlertViewPtr& alert = questions[0];
        EXPECT_NE(alert->message().find("127.0.0.1"), std::string::npos) << alert->message();
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "Ok");
        // Index 0 is Cancel and 1 is Ok, as checked just above.
        alert->pressButtonAtIndex(button);
        // Its fade-out needs a window, which this program has not got.
        UIAlertView::discardAll();
    }
    // Lists the methods in the order in which the requests are recorded, so a test can check both
    // which calls were made and their sequence.
    static std::vector<std::string> methods(const FakeBridge& at) {
        std::vector<std::string> called;
        for (const auto& request : at.requests()) called.push_back(request.json["Method"].stringValue());
        return called;
    }

    // A second bridge beside the inherited one: the application starts out on bridge, and the
    // log-on should move it to this one.
    FakeBridge machine;
};

// Follows the whole path of a successful log-on: the question, the set-up call, the token call,
// the switch of address, and the way back.
TEST_F(VisualStudioLogOnTest, BothCallsGoToTheMachineWhichTheApplicationFollowsOnlyAfterTheToken) {
    BridgeCaller::GetVisualStudioToken(machineRecord(machine), screen, [this](const BridgeResponsePtr&) { ++handled; });
    // Nothing leaves before the user agrees to send the session in clear.
    EXPECT_EQ(machine.requestCount(), 0u);
    // Ok is what sets off the first request.
    answer(1);
    // The handler is awaited instead of the first reply, because two calls run one after the
    // other.
    ASSERT_TRUE(runUntil([&] { return handled == 1; }));

    EXPECT_EQ(bridge.requestCount(), 0u);
    ASSERT_EQ(methods(machine), (std::vector<std::string>{"InitBridgeServer", "GetToken"}));
    const auto sent = machine.requests();
    EXPECT_EQ(sent[0].json["Type"], Value("Dornvale.Bridge.Windows.Token"));
    // The port is that of the bridge the application uses now, not the machine's own, so the
    // machine is told where the present session lives.
    EXPECT_EQ(sent[0].json["Parameters"], Value(Array{"127.0.0.1", bridge.port(), "N", logOnSessionToken, "S"}));
    EXPECT_EQ(sent[1].json["Type"], Value("Dornvale.Bridge.Windows.Token"));
    // The same type as the Windows module's call, but without a domain, so the list has four
    // items. The password is once more readable only under the session token.
    EXPECT_EQ(sent[1].decryptedParameters, Value(Array{"127.0.0.1", "developer", "vs-s3cret!", logOnSessionToken}));

    EXPECT_EQ(BridgeCaller::AppToken(), "f0c3a8e6-4d19-4b72-9e05-b8a1d7c3e264");
    // Both addresses must move together, or later calls would be split between two bridges.
    EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), machine.bridgeURL());
    EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridgeMatrix(), machine.matrixURL());
    // A home tile brings the saved bridge back.
    BridgeCaller::resetBridgeUrl();
    // The switch was not written over the saved address, which is why the reset can return to it.
    EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), bridge.bridgeURL());
}

// Stops the log-on at three points: at the question, at the first call and at the second. Token
// and address must be unchanged each time, so neither may be touched before the second call
// succeeds.
TEST_F(VisualStudioLogOnTest, ARefusalAnywhereLeavesTheApplicationOnTheSavedBridge) {
    struct Case {
        const char* name;
        std::function<void(FakeBridge&, Server&)> arrange;
        std::int64_t button;
        // The methods that the machine should have received by the time the log-on stops; their
        // number also ends the wait below.
        std::vector<std::string> sent;
        const char* alert;  // "" for none
    };
    for (const Case& c : std::vector<Case>{
             {"cancelled", [](FakeBridge&, Server&) {}, 0, {}, ""},
             {"InitBridgeServer refused",
              [](FakeBridge& at, Server&) {
                  // Applies to this one method, so GetToken would still be answered normally; its
                  // absence from the list shows that the refusal ended the sequence.
                  at.setOverrideFor("Dornvale.Bridge.Windows.Token", "InitBridgeServer",
                                    Override{.body = R"({"Success":false,"Message":"The bridge cannot be reached."})"});
              },
              1, {"InitBridgeServer"}, "The bridge cannot be reached."},
             {"wrong password", [](FakeBridge&, Server& s) { s.setPassword(encrypted("wrong")); }, 1,
              {"InitBridgeServer", "GetToken"}, "The user name or password is incorrect."},
         }) {
        SCOPED_TRACE(c.name);
        // A new machine for each case starts with no requests and without the previous case's
        // override.
        FakeBridge at;
        MessageHelper::recorder().clear();
        auto server = machineRecord(at);
        c.arrange(at, *server);
        BridgeCaller::GetVisualStudioToken(server, screen, [this](const BridgeResponsePtr&) { ++handled; });
        answer(c.button);
        // Waiting for the screen to be idle as well matters after a refusal, when the last request
        // has arrived but its reply may still be on the way.
        EXPECT_TRUE(runUntil([&] { return at.requestCount() == c.sent.size() && screen->busy == 0; }))
            << at.requestCount() << " requests, busy " << screen->busy;
        // Gives a call that should not happen the time to show up before the list is compared.
        ASSERT_TRUE(runUntilIdle([&] { return at.answeredAll() && bridge.answeredAll(); }));
        EXPECT_EQ(methods(at), c.sent);
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(BridgeCaller::AppToken(), oldToken);
        EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), bridge.bridgeURL());
        if (*c.alert) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].message, c.alert);
        } else {
            EXPECT_TRUE(alerts().empty());
        }
    }
    EXPECT_EQ(bridge.requestCount(), 0u);
}

// Over SSL there is nothing to confirm; the fifth value says whether certificates are checked.
TEST_F(VisualStudioLogOnTest, AMachineReachedOverSSLIsNotAskedAbout) {
    // With TLS on, machineRecord stores SSL as true in the record, and that is what makes the
    // question unnecessary.
    FakeBridge secure(FakeBridge::Options{.tls = true});
    // Set before the log-on, which reads it to fill the fifth value: off gives "N" here, where the
    // plain log-on above sent "S".
    NSUserDefaults::standardUserDefaults().setBool(false, "sslvalidation");
    BridgeCaller::GetVisualStudioToken(machineRecord(secure), screen, [this](const BridgeResponsePtr&) { ++handled; });
    // Checked straight after the call, the moment at which the plain log-on has its question up.
    EXPECT_TRUE(UIAlertView::pendingAlerts().empty());
    ASSERT_TRUE(runUntil([&] { return handled == 1; }));
    EXPECT_EQ(secure.requests()[0].json["Parameters"][4], Value("N"));
    EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), secure.bridgeURL());
}

}  // namespace
