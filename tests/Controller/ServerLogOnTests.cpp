// Opening a saved server in a database module's list: the module's own log-on goes to the
// fake bridge (tests/fixtures/bridge/modules/*-logon.json and postgresql-connection.json),
// and only a token coming back moves on to the module's first screen, with the server in its
// node. A refusal shows the server's message and a failed call one error; the list stays and
// so does the token of the server before. (The lists each log-on sends are the bridge
// client's tests.)

#include <gtest/gtest.h>

#include "tests/Controller/DatabaseServerTesting.h"

namespace {

constexpr const char* tokenBefore = "token-of-the-server-before";

struct LogOnCase {
    const char* name;
    const char* screen;
    std::int64_t type;
    const char* connection;
    std::function<void(Server&)> fill;  // what the fixture accepts with the right password
    const char* password;
    const char* firstScreen;
    const char* token;    // the fixture's
    const char* refusal;  // the fixture's, for any other password
};

const std::vector<LogOnCase>& logOnCases() {
    static const std::vector<LogOnCase> table = {
        {"MySQL", SCREEN_MYSQL_SERVER, 1, "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql",
         [](Server& s) {
             s.setServer("mysql.example.com"); s.setPort(3306); s.setUser("root"); s.setDatabase("latin1");
         },
         "my-s3cret!", "SCREEN_MYSQL_HOME", "3f6b2e1d-8c47-4a90-b1d5-7e2a9c0f4b68",
         "Access denied for user 'root'@'mysql.example.com'."},
        {"PostgreSQL", SCREEN_POSTGRESQL_SERVER, 4, "Dornvale.Bridge.PostgreSql.Connection, Dornvale.Bridge.PostgreSql",
         [](Server& s) { s.setServer("db.example.com"); s.setPort(5432); s.setUser("postgres"); }, "pg-s3cret!",
         "SCREEN_POSTGRESQL_HOME", "e91f4c2b-7a0d-4f63-b5e8-2c9d1a7f6b30", "Password authentication failed for user."},
        {"Oracle", SCREEN_ORACLE_SERVER, 3, "Dornvale.Bridge.Oracle.Connection, Dornvale.Bridge.Oracle",
         [](Server& s) { s.setServer("orcl.example.com"); s.setPort(0); s.setUser("system"); s.setWinauth(false); },
         "or-s3cret!", "SCREEN_ORACLE_USERS", "a2c94e7b-51d3-4f0e-9b68-0d7f3e1a5c29",
         "ORA-01017: invalid username/password; logon denied"},
        {"DB2", SCREEN_DB2_SERVER, 5, "Dornvale.Bridge.DB2.Connection, Dornvale.Bridge.DB2",
         [](Server& s) {
             s.setServer("db2.example.com"); s.setPort(50000); s.setDatabase("SAMPLE"); s.setUser("db2inst1");
         },
         "d2-s3cret!", "SCREEN_DB2_SCREEN_DB2_SCHEMA", "c71a3d9e-6f02-4b85-8e4c-1a9d7b3f0e56",
         "SQL30082N Security processing failed: user name and/or password invalid."},
        {"SQL Server", SCREEN_SQLSERVER, 2, "Dornvale.Bridge.Sql.Connection, Dornvale.Bridge.Sql",
         [](Server& s) { s.setServer("sql.example.com"); s.setUser("sa"); s.setWinauth(true); }, "sq-s3cret!",
         "SCREEN_SQLSERVER_HOME", "5d8e0f3a-2b6c-4e91-a7d4-c3f1b9e06a72", "Login failed for user 'sa'."},
    };
    return table;
}

class ServerLogOn : public DatabaseServerTest {
protected:
    void SetUp() override {
        DatabaseServerTest::SetUp();
        BridgeCaller::setAppToken(tokenBefore);
    }
    // The module's list holding the two servers, "right" and "wrong" as their passwords are.
    MainCollectionViewControllerPtr listWithServers(UIDriver& driver, const LogOnCase& m) {
        for (const auto& [name, password] : {std::pair{"right", m.password}, std::pair{"wrong", "not-the-password"}}) {
            savedServer(name, m.type, [&, password = password](Server& s) {
                m.fill(s);
                s.setPassword(CryptoHelper::encrypt(password));
            });
        }
        return showList(driver, m.screen);
    }
    // Opens the saved server's row and waits for the log-on to end: the list's busy
    // indicator, up while the call is out, is gone again.
    void open(UIDriver& driver, const MainCollectionViewControllerPtr& list, const std::string& name) {
        const std::size_t before = bridge.requestCount();
        ASSERT_TRUE(driver.runScript("tap view 2000 in text \"" + name + "\""));
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() > before && list->hudCount() == 0; }));
        driver.settle();
    }
    BaseViewController* top() const { return dynamic_cast<BaseViewController*>(navigation->topViewController().get()); }
};

TEST_F(ServerLogOn, ATokenLeadsToTheModulesFirstScreenARefusalShowsTheMessage) {
    for (const LogOnCase& m : logOnCases()) {
        SCOPED_TRACE(m.name);
        UIDriver driver("ipad");
        auto list = listWithServers(driver, m);
        MessageHelper::recorder().clear();
        bridge.clearRequests();

        open(driver, list, "wrong");
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Error");
        EXPECT_EQ(alerts()[0].message, m.refusal);
        EXPECT_EQ(BridgeCaller::AppToken(), tokenBefore);
        EXPECT_EQ(top(), list.get()) << "the list stays";
        UIAlertView::discardAll();

        MessageHelper::recorder().clear();
        open(driver, list, "right");
        EXPECT_TRUE(alerts().empty());
        ASSERT_EQ(bridge.requestCount(), 2u);
        for (const auto& sent : bridge.requests()) {
            EXPECT_EQ(sent.json["Type"], Value(m.connection));
            EXPECT_EQ(sent.json["Method"], Value("GetToken"));
        }
        EXPECT_EQ(BridgeCaller::AppToken(), m.token);
        BaseViewController* first = top();
        ASSERT_TRUE(first && first != list.get());
        EXPECT_EQ(first->screen()->id, m.firstScreen);
        ASSERT_TRUE(first->parent());
        auto server = first->parent()->data().asObjectOf<Server>();
        ASSERT_TRUE(server);
        EXPECT_EQ(server->name(), "right");

        BridgeCaller::setAppToken(tokenBefore);
        store("DELETE FROM Server", true);
    }
}

// A failed call is the screen's one error; a success without a token the bridge client's.
TEST_F(ServerLogOn, AFailedCallOrAReplyWithoutATokenKeepsTheListAndTheToken) {
    const LogOnCase& mysql = logOnCases()[0];
    UIDriver driver("ipad");
    auto list = listWithServers(driver, mysql);
    for (const auto& [name, override, message] : std::vector<std::tuple<const char*, FakeBridge::Override, const char*>>{
             {"HTTP 500", FakeBridge::Override{.status = 500, .body = R"({"Message":"boom"})"}, nullptr},
             {"no token", FakeBridge::Override{.body = R"({"Success":true,"Message":null,"Rows":[]})"},
              "The server's log-on reply holds no token."},
         }) {
        SCOPED_TRACE(name);
        MessageHelper::recorder().clear();
        UIAlertView::discardAll();
        bridge.setOverride(override);
        open(driver, list, "right");
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Error");
        if (message) {
            EXPECT_EQ(alerts()[0].message, message);
        }
        EXPECT_EQ(BridgeCaller::AppToken(), tokenBefore);
        EXPECT_EQ(top(), list.get());
        EXPECT_EQ(list->hudCount(), 0u) << "the busy indicator is gone";
    }
}

}  // namespace
