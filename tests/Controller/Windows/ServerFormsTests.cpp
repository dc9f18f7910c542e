// The forms of a saved Windows machine and TFS server, opened from their lists as a person
// opens them: what the forms hold, the refusal that keeps the form open, and the password in
// the store file: encrypted when typed, untouched by a save that did not change it.

#include <gtest/gtest.h>

#include "foundation/CryptoHelper.h"
#include "foundation/Server.h"
#include "tests/Controller/ModuleChainTesting.h"
#include "tests/forms/DetailFormTesting.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Opens the add and edit forms from the saved-server lists, types into them, saves, and compares
// the outcome with the store file. showList has to come before press, since it fills the driver
// and caller that press works on; press then runs a list action and hands back the form it opened.
// An edit also needs a row selected on the caller first. Each save is an onSave followed by a
// settle, after which alerts and stored rows are read.
class ServerForms : public DetailFormTest {
protected:
    // The base set-up runs first because delegate() is used right after it. The delegate must be a
    // StelvaneAppDelegate, as the result of the cast is dereferenced at once.
    void SetUp() override {
        DetailFormTest::SetUp();
        installWindowsAndTFS(*std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate()));
    }
    void showList(const std::string& id) {
        driver = std::make_unique<UIDriver>("ipad");
        caller = showMain(*driver, delegate()->GetScreen(id, nullptr));
    }
    // The list's add or edit button; the form it opened.
    QuickDetailViewControllerPtr press(const std::string& action) {
        // Forgets the form of an earlier press; otherwise the wait below would end at once with
        // that old form. If none opens, the result is null, so callers assert on it before going
        // on.
        caller->dataController()->setLastDetailViewController(nullptr);
        performSelector(*caller->dataController(), action, Value());
        std::shared_ptr<DetailForm> opened;
        // EXPECT and not ASSERT, because a fatal assertion returns no value and this method has to
        // return one.
        EXPECT_TRUE(runUntil([&] { return (opened = caller->dataController()->lastDetailViewController()) != nullptr; }))
            << "the form never opened";
        driver->settle();
        return std::dynamic_pointer_cast<QuickDetailViewController>(opened);
    }
    std::string stored(const std::string& sql) const {
        return StoreHome::sqlite3Tool(home() + "/Library/Private Documents/Stelvane.sqlite", sql);
    }
    // Cuts the tool's output at its first newline, so "abc\n" gives "abc" and a stored password
    // can be decrypted or compared on its own. Text without a newline comes back whole.
    static std::string line(const std::string& text) { return text.empty() ? text : text.substr(0, text.find('\n')); }
};

TEST_F(ServerForms, AMachineIsRefusedUntilCompleteAndItsPasswordStoredEncrypted) {
    showList(SCREEN_WINOWS_SERVER);
    QuickDetailViewControllerPtr form = press("add:");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->root()->title(), "Machine");
    EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{{"Name", "Machine"}, {"User", "Password", "Domain"}, {"Save"}}));
    EXPECT_TRUE(element<FormEntryElement>(*form, "Password")->isSecureTextEntry());

    typeInto(*form, "Name", "BUILD01");
    typeInto(*form, "Machine", "build01.corp.example");
    typeInto(*form, "User", "ops");
    // The accented letter takes the round trip through encryption beyond plain ASCII.
    typeInto(*form, "Password", "s3cret-pässword");
    form->onSave(Value());
    driver->settle();
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().at(0).message, "Domain is invalid.");
    EXPECT_EQ(stored("SELECT count(*) FROM Server"), "0\n");
    EXPECT_EQ(caller->dataController()->lastDetailViewController(), form) << "the form stays";
    // The alert is dismissed before typing goes on. The same form still holds the four values
    // typed earlier, so only the domain is added.
    driver->pressAlertButton("OK");

    typeInto(*form, "Domain", "CORP");
    form->onSave(Value());
    driver->settle();
    EXPECT_EQ(stored("SELECT name, server, user, domain, type FROM Server"), "BUILD01|build01.corp.example|ops|CORP|6\n");
    const std::string cipher = line(stored("SELECT password FROM Server"));
    // Both checks are needed: this one shows that the file does not hold the typed text, the next
    // that the text can be recovered.
    EXPECT_NE(cipher, "s3cret-pässword");
    EXPECT_EQ(CryptoHelper::decrypt(cipher), "s3cret-pässword");

    // Saved again untouched: the stored text is not encrypted a second time.
    caller->setSelectedRow(0);
    form = press("edit:");
    ASSERT_TRUE(form);
    form->onSave(Value());
    driver->settle();
    // The stored text itself is compared, so encrypting it once more would show up as a different
    // value.
    EXPECT_EQ(line(stored("SELECT password FROM Server")), cipher);

    caller->setSelectedRow(0);
    form = press("edit:");
    ASSERT_TRUE(form);
    typeInto(*form, "Password", "n3w");
    form->onSave(Value());
    driver->settle();
    EXPECT_EQ(CryptoHelper::decrypt(line(stored("SELECT password FROM Server"))), "n3w");
}

TEST_F(ServerForms, AMachineSavedWithoutADomainTakesItsMachineName) {
    // Saved straight through the model, which lets a machine without a domain into the store; the
    // add form refuses one.
    ServerPtr old = Server::Add();
    old->setType(6);
    old->setName("OLD01");
    old->setServer("old01.corp.example");
    old->setUser("ops");
    old->setPassword(CryptoHelper::encrypt("pw"));
    ASSERT_TRUE(old->Save());
    showList(SCREEN_WINOWS_SERVER);
    caller->setSelectedRow(0);
    QuickDetailViewControllerPtr form = press("edit:");
    ASSERT_TRUE(form);
    form->onSave(Value());
    driver->settle();
    EXPECT_TRUE(alerts().empty());
    // The value comes from the Machine field, not from Name: old01.corp.example, not OLD01.
    // Nothing was typed, so the domain was filled in between opening the form and storing the
    // record.
    EXPECT_EQ(stored("SELECT domain FROM Server"), "old01.corp.example\n");
}

TEST_F(ServerForms, ATFSServerFormHoldsItsFourFields) {
    showList(SCREEN_TFS_SERVER);
    QuickDetailViewControllerPtr form = press("add:");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->root()->title(), "TFS Server");
    // There is no Domain field, unlike on the machine's form, so the refusal of an empty form has
    // four lines.
    EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{{"Name", "TFS Url"}, {"User", "Password"}, {"Save"}}));
    EXPECT_EQ(form->popupContentSize().width, 600);
    EXPECT_EQ(form->popupContentSize().height, 400);
    form->onSave(Value());
    driver->settle();
    // ASSERT stops the test here, since indexing an empty list below would be undefined.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Name is invalid.\r\nTFS Url is invalid.\r\nUser is invalid.\r\nPassword is invalid.");
}

}  // namespace
