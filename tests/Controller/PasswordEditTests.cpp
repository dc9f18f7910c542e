// Editing a saved connection's password as a person does: the field shows the stored digest or
// ciphertext as bullets, a tap and typing replace it, and the bridge then accepts the new
// password; a save that changed other fields keeps the stored password as it was. Each log-on
// goes to the fake bridge, which accepts only its fixtures' passwords
// (tests/fixtures/bridge/authentication.json and modules/*-logon.json).

#include <gtest/gtest.h>

#include "Controller/Access/AccessDetailViewController.h"
#include "Controller/DB2/DB2DetailViewController.h"
#include "Controller/Modules/ServerModule.h"
#include "Controller/MySql/MySqlDetailViewController.h"
#include "Controller/Oracle/OracleDetailViewController.h"
#include "Controller/PostgreSql/PostgreSqlDetailViewController.h"
#include "Controller/SqlServer/SqlServerDetailViewController.h"
#include "Controller/TFS/TFSDetailViewController.h"
#include "Controller/VisualStudio/VisualStudioDetailViewController.h"
#include "Controller/Windows/WindowsDetailViewController.h"
#include "foundation/CryptoHelper.h"
#include "foundation/NSString+MD5.h"
#include "foundation/Server.h"
#include "foundation/Util.h"
#include "platform/ui/UIAlertView.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

using Typing = std::vector<std::pair<std::string, std::string>>;  // field title, text typed

struct Kind {
    const char* name;
    const char* form;
    std::int64_t type;
    std::function<void(Server&)> fill;  // what the fixture accepts, passwords aside
    Typing passwords;                   // the fixture's passwords, typed into their fields
    const char* token;                  // the fixture's
};

template <class Form>
void registerForm(const char* name) {
    registerClass(Class<Object>::of<Form>(name));
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"MySQL", "MySqlDetailViewController", 1,
         [](Server& s) { s.setServer("mysql.example.com"); s.setPort(3306); s.setUser("root"); s.setDatabase("latin1"); },
         {{"Password", "my-s3cret!"}}, "3f6b2e1d-8c47-4a90-b1d5-7e2a9c0f4b68"},
        {"SQL Server", "SqlServerDetailViewController", 2,
         [](Server& s) { s.setServer("sql.example.com"); s.setUser("sa"); s.setWinauth(true); }, {{"Password", "sq-s3cret!"}},
         "5d8e0f3a-2b6c-4e91-a7d4-c3f1b9e06a72"},
        {"Oracle", "OracleDetailViewController", 3,
         [](Server& s) { s.setServer("orcl.example.com"); s.setUser("system"); s.setWinauth(false); }, {{"Password", "or-s3cret!"}},
         "a2c94e7b-51d3-4f0e-9b68-0d7f3e1a5c29"},
        {"PostgreSQL", "PostgreSqlDetailViewController", 4,
         [](Server& s) { s.setServer("db.example.com"); s.setPort(5432); s.setUser("postgres"); }, {{"Password", "pg-s3cret!"}},
         "e91f4c2b-7a0d-4f63-b5e8-2c9d1a7f6b30"},
        {"DB2", "DB2DetailViewController", 5,
         [](Server& s) { s.setServer("db2.example.com"); s.setPort(50000); s.setDatabase("SAMPLE"); s.setUser("db2inst1"); },
         {{"Password", "d2-s3cret!"}}, "c71a3d9e-6f02-4b85-8e4c-1a9d7b3f0e56"},
        {"Windows", "WindowsDetailViewController", 6,
         [](Server& s) { s.setServer("win.example.com"); s.setUser("administrator"); s.setDomain("EXAMPLE"); },
         {{"Password", "wn-s3cret!"}}, "09d6f1b3-7e2a-4c58-a0b9-6f3e8d2c1a47"},
        {"TFS", "TFSDetailViewController", 7, [](Server& s) { s.setServer("https://tfs.example.com/tfs"); s.setUser("builder"); },
         {{"Password", "tf-s3cret!"}}, "7b2e9d4c-0a61-4f37-8c95-e1d3a6b0f428"},
        // The machine's own bridge is the fake bridge too (its port is filled in).
        {"Visual Studio", "VisualStudioDetailViewController", 8,
         [](Server& s) { s.setServer("127.0.0.1"); s.setSsl(false); s.setUser("developer"); }, {{"Password", "vs-s3cret!"}},
         "f0c3a8e6-4d19-4b72-9e05-b8a1d7c3e264"},
        // Two secrets: the log-on's and the database file's.
        {"Access", "AccessDetailViewController", 9,
         [](Server& s) { s.setServer("C:\\Data\\Northwind.accdb"); s.setUser("Admin"); },
         {{"Password", "ac-s3cret!"}, {"Database Password", "nw-s3cret!"}}, "e4b07c2f-9a13-4d6e-b5f8-2c0e7a9d1b34"},
    };
    return table;
}

class PasswordEdit : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        registerForm<MySqlDetailViewController>("MySqlDetailViewController");
        registerForm<SqlServerDetailViewController>("SqlServerDetailViewController");
        registerForm<OracleDetailViewController>("OracleDetailViewController");
        registerForm<PostgreSqlDetailViewController>("PostgreSqlDetailViewController");
        registerForm<DB2DetailViewController>("DB2DetailViewController");
        registerForm<WindowsDetailViewController>("WindowsDetailViewController");
        registerForm<TFSDetailViewController>("TFSDetailViewController");
        registerForm<VisualStudioDetailViewController>("VisualStudioDetailViewController");
        registerForm<AccessDetailViewController>("AccessDetailViewController");
    }

    // A saved server of the kind with these stored passwords (Access keeps its second one in
    // `database`).
    ServerPtr saved(const Kind& kind, const std::string& password, const std::string& second) {
        ServerPtr server = Server::Add();
        Util::initObjectWithEmptyString(*server);
        server->setName(std::string(kind.name) + " box");
        server->setType(kind.type);
        kind.fill(*server);
        if (kind.type == 8) server->setPort(bridge.port());
        server->setPassword(CryptoHelper::encrypt(password));
        if (kind.type == 9) server->setDatabase(CryptoHelper::encrypt(second));
        EXPECT_TRUE(server->Save());
        return server;
    }

    // A tap on the field, the text typed, then the bar's Done: nothing cleared first.
    void typeAsAPerson(QuickDetailViewController& form, const std::string& title, const std::string& text) {
        reveal(form, title);
        FormTextField* field = fieldOf(form, title);
        ASSERT_NE(field, nullptr) << title;
        ASSERT_TRUE(driver->tapView(field)) << title;
        driver->settle();
        ASSERT_TRUE(field->isFirstResponder()) << title;
        ASSERT_TRUE(driver->type(text)) << title;
        ASSERT_TRUE(driver->tap("Done")) << title;
        driver->settle();
    }
    // The Save button; alerts() then holds what the save said.
    void save(QuickDetailViewController& form) {
        MessageHelper::recorder().clear();
        reveal(form, "Save");
        ASSERT_TRUE(driver->tap("Save"));
        driver->settle();
    }

    // The server's log-on through its module at the fake bridge; the token it was given, or
    // nullopt when refused.
    std::optional<std::string> logOn(const ServerPtr& server) {
        BridgeCaller::setAppToken(std::nullopt);
        MessageHelper::recorder().clear();
        bool handled = false;
        ServerModule::forType(*server->type())->logOn(server, {}, [&](const BridgeResponsePtr&) { handled = true; });
        EXPECT_TRUE(runUntil([&] { return handled || !alerts().empty() || driver->alert(); }));
        // The Visual Studio machine asks before its token travels without SSL.
        if (!handled && alerts().empty() && driver->alert()) {
            EXPECT_TRUE(driver->pressAlertButton("Ok"));
            EXPECT_TRUE(runUntil([&] { return handled || !alerts().empty(); }));
        }
        // A refusal's message goes, for the next form.
        if (driver->alert()) { EXPECT_TRUE(driver->pressAlertButton("OK")); }
        driver->settle();
        BridgeCaller::resetBridgeUrl();
        return handled ? BridgeCaller::AppToken() : std::nullopt;
    }
};

TEST_F(PasswordEdit, ATypedPasswordReplacesTheStoredOneAndLogsOn) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        showCaller("ipad");
        ServerPtr server = saved(kind, "old-password", "old-database-password");
        auto form = open(kind.form, Value(server));
        ASSERT_TRUE(form);
        for (const auto& [title, text] : kind.passwords) typeAsAPerson(*form, title, text);
        save(*form);
        EXPECT_TRUE(alerts().empty());

        // Enciphered once: the stored text reads back as exactly what was typed.
        EXPECT_EQ(CryptoHelper::decrypt(server->password().value_or("")), kind.passwords[0].second);
        if (kind.passwords.size() > 1) { EXPECT_EQ(CryptoHelper::decrypt(server->database().value_or("")), kind.passwords[1].second); }
        EXPECT_EQ(logOn(server), kind.token);
        Server::Delete(server);
    }
}

TEST_F(PasswordEdit, OtherFieldsEditedKeepTheStoredPasswordAsItWas) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        showCaller("ipad");
        const std::string second = kind.passwords.size() > 1 ? kind.passwords[1].second : "";
        ServerPtr server = saved(kind, kind.passwords[0].second, second);
        const std::optional<std::string> password = server->password();
        const std::optional<std::string> database = server->database();
        auto form = open(kind.form, Value(server));
        ASSERT_TRUE(form);
        typeAsAPerson(*form, "Name", " 2");
        // Tapped, but nothing typed: still untouched.
        reveal(*form, "Password");
        ASSERT_TRUE(driver->tapView(fieldOf(*form, "Password")));
        ASSERT_TRUE(driver->tap("Done"));
        save(*form);
        EXPECT_TRUE(alerts().empty());

        EXPECT_EQ(server->name(), std::string(kind.name) + " box 2");
        EXPECT_EQ(server->password(), password);
        EXPECT_EQ(server->database(), database);
        EXPECT_EQ(logOn(server), kind.token);
        Server::Delete(server);
    }
}

// The saved bridge "localhost" holds the digest of another password: typed over, the new one
// is digested once and the bridge accepts it; a later edit of the time-out keeps it.
TEST_F(PasswordEdit, TheBridgeFormDigestsATypedPasswordOnceAndKeepsAnUntouchedOne) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        showCaller(device);
        BridgePtr saved = Bridge::Add();
        saved->setServer("127.0.0.1");
        saved->setPort(bridge.port());
        saved->setSsl(false);
        const std::int64_t timeOut = FakeBridge::answerTimeOut();
        saved->setTimeout(timeOut);
        saved->setUserid("admin");
        saved->setPassword(MD5("a"));
        ASSERT_TRUE(saved->Save());
        auto logsOn = [&] {
            BridgeCaller::setToken(std::nullopt);
            MessageHelper::recorder().clear();
            bool handled = false;
            BridgeCaller::GetToken(saved, {}, [&](const BridgeResponsePtr&) { handled = true; });
            EXPECT_TRUE(runUntil([&] { return handled || !alerts().empty(); }));
            if (driver->alert()) { EXPECT_TRUE(driver->pressAlertButton("OK")); }
            driver->settle();
            return handled;
        };
        ASSERT_FALSE(logsOn());

        auto form = open("BridgeDetailViewController", Value(saved));
        ASSERT_TRUE(form);
        typeAsAPerson(*form, "Password", "secret");
        save(*form);
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(saved->password(), MD5("secret"));
        EXPECT_TRUE(logsOn());

        form = open("BridgeDetailViewController", Value(saved));
        ASSERT_TRUE(form);
        typeAsAPerson(*form, "Timeout", "0");
        save(*form);
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(saved->timeout(), timeOut * 10) << "the 0 typed after the digits there";
        EXPECT_EQ(saved->password(), MD5("secret"));
        EXPECT_TRUE(logsOn());
        Bridge::Delete(saved);
    }
}

}  // namespace
