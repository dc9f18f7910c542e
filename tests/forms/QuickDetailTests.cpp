// The detail form base opened from a grid screen: the order of the two saves, a refused save,
// closing after a save, the rollback of an abandoned record, the heights; and the bridge form:
// the password digest, the port and timeout defaults, its size.

#include <gtest/gtest.h>

#include "forms/BridgeDetailViewController.h"
#include "forms/FormEntryElement.h"
#include "forms/FormRadioElement.h"
#include "foundation/NSString+MD5.h"
#include "screens/ScreenFactory.h"
#include "tests/forms/DetailFormTesting.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Takes out every comma, so a field showing "12,345" compares equal to the typed "12345".
std::string withoutGrouping(std::string text) {
    std::erase(text, ',');
    return text;
}

// A grouped form of one field, then Save.
FormRootElementPtr oneFieldForm(const std::string& controller, const std::string& title, const FormElementPtr& field) {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName(controller);
    root->setTitle(title);
    auto fields = std::make_shared<FormSection>();
    fields->addElement(field);
    root->addSection(fields);
    // The Save button comes from the form base, so a tap in these small forms takes the same way
    // through the saves as in the real ones.
    root->addSection(QuickDetailViewController::saveSection());
    return root;
}

// One entry bound to "name"; keeps the order of the saves it was sent.
class EchoForm : public QuickDetailViewController {
public:
    std::string className() const override { return "EchoForm"; }
    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override {
        auto name = std::make_shared<FormEntryElement>("Name", Value());
        // Ties the field's text to the key "name" in both directions: the row {"name": "Ann"}
        // fills the field, and Save finds the typed text under values["name"].
        name->setBind("textValue:name");
        return oneFieldForm("EchoForm", "Echo", name);
    }
    std::optional<bool> Save(const Value& values) override {
        // Noted before the answer is given, so a refused save leaves its entry too.
        calls.push_back("Save " + values["name"].stringValue());
        return answer;
    }
    void Save(const Value& values, const std::shared_ptr<DetailForm>& sender) override {
        // The entry ends in "self" only when the sender is this very form, which lets a test check
        // who was passed along.
        calls.push_back("Save:sender: " + values["name"].stringValue() + (sender.get() == this ? " self" : " other"));
    }

    // Static, so a test can choose the answer before the form exists, as the phone test does. It
    // outlives the form, so SetUp sets it back to no.
    static inline bool answer = false;
    std::vector<std::string> calls;
};

class QuickDetail : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        registerClass(Class<Object>::of<EchoForm>("EchoForm"));
        EchoForm::answer = false;
    }
    // The bridges of the context, unsaved inserts included.
    static std::int64_t bridgesInContext() { return Bridge::Count(); }
    static std::vector<BridgePtr> storedBridges() { return Bridge::GetBridges(); }
};

TEST_F(QuickDetail, SaveRunsTheSynchronousSaveFirstAndARefusedSaveKeepsTheFormAndItsInput) {
    showCaller("ipad");
    auto form = open<EchoForm>("EchoForm", Value::dictionary({{"name", Value("Ann")}}));
    ASSERT_TRUE(form);
    ASSERT_TRUE(caller->popupController());
    typeInto(*form, "Name", "Bob");
    ASSERT_TRUE(driver->tap("Save"));
    // Both saves run although the first one said no, and the second is given the form itself as
    // its sender.
    EXPECT_EQ(form->calls, (std::vector<std::string>{"Save Bob", "Save:sender: Bob self"}));
    EXPECT_TRUE(caller->popupController()) << "a refused save keeps the form open";
    EXPECT_EQ(fieldOf(*form, "Name")->text(), "Bob");
    EXPECT_FALSE(form->savedCurrentRow());

    EchoForm::answer = true;
    caller->setRefresh(false);
    ASSERT_TRUE(driver->tap("Save"));
    // Every tap adds two entries, so the second tap's synchronous save stands at index 2.
    EXPECT_EQ(form->calls.size(), 4u);
    EXPECT_EQ(form->calls[2], "Save Bob");
    EXPECT_FALSE(caller->popupController()) << "an accepted save closes the popover";
    // One load came from showing the caller and one from the accepted save. The refused save must
    // not have added another.
    EXPECT_EQ(callerData()->loads, 2) << "and the caller reloads";
}

TEST_F(QuickDetail, AnAcceptedSaveOnAPhonePopsTheForm) {
    showCaller("iphone");
    EchoForm::answer = true;
    auto form = open<EchoForm>("EchoForm", Value::dictionary({{"name", Value("Ann")}}));
    ASSERT_TRUE(form);
    // On a phone the form is pushed onto the navigation stack and not shown in a popover: the
    // caller and the form make two, and closing the form leaves one.
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    ASSERT_TRUE(driver->tap("Save"));
    EXPECT_EQ(form->calls.front(), "Save Ann");
    EXPECT_EQ(driver->navigationStack().size(), 1u);
}

TEST_F(QuickDetail, HeightsGrowByFiftyAPointRowUpToTheOrientationsLimit) {
    showCaller("ipad");
    struct Case {
        std::uint64_t rows;
        bool landscape;
        double height;
        double actualHeight;
    };
    // The height is 150 points plus 50 for each row: 3 rows give 300, and 0 rows still give 150.
    // Twenty rows would need 1150, which the limits cut to 650 upright and 480 in landscape. The
    // actual height has higher limits, 900 and 675, so 10 rows in landscape keep their full 650
    // there.
    for (const Case& c : {Case{3, false, 300, 300}, Case{10, false, 650, 650}, Case{10, true, 480, 650},
                          Case{20, false, 650, 900}, Case{20, true, 480, 675}, Case{0, true, 150, 150}}) {
        landscape(c.landscape);
        EXPECT_EQ(QuickDetailViewController::calculateHeight(c.rows), c.height) << c.rows << (c.landscape ? " landscape" : "");
        EXPECT_EQ(QuickDetailViewController::calculateActualHeight(c.rows), c.actualHeight) << c.rows;
    }
    landscape(false);
}

// The caller's last button is cleared by a page load that finishes while the form is open:
// the record must be rolled back all the same.
TEST_F(QuickDetail, AnAbandonedNewRecordIsRolledBackWhenThePopoverCloses) {
    showCaller("ipad");
    // Add puts the new bridge into the context before the form opens. From then on it counts,
    // saved or not, until something takes it out again.
    BridgePtr bridge = Bridge::Add();
    ASSERT_TRUE(bridge);
    callerData()->setLastClickedButton(1);
    auto form = open("BridgeDetailViewController", Value(bridge));
    ASSERT_TRUE(form);
    callerData()->setLastClickedButton(0);
    typeInto(*form, "Bridge Server", "abandoned");
    ASSERT_EQ(bridgesInContext(), 1);
    ASSERT_TRUE(driver->tap("Close"));
    EXPECT_EQ(bridgesInContext(), 0);

    // A saved one stays, and the next save stores nothing else.
    BridgePtr kept = Bridge::Add();
    auto second = open("BridgeDetailViewController", Value(kept));
    typeInto(*second, "Bridge Server", "kept");
    typeInto(*second, "User", "sa");
    ASSERT_TRUE(driver->tap("Save"));
    EXPECT_FALSE(caller->popupController());
    // Exactly one, because a save writes what the context holds: had the abandoned bridge still
    // been there, it would have been stored along with this one.
    ASSERT_EQ(storedBridges().size(), 1u);
    EXPECT_EQ(storedBridges()[0]->server(), "kept");
}

TEST_F(QuickDetail, OnAPhoneAListOverTheFormKeepsTheRecordAndLeavingTheFormRollsItBack) {
    showCaller("iphone");
    BridgePtr bridge = Bridge::Add();
    auto form = open("BridgeDetailViewController", Value(bridge));
    ASSERT_TRUE(form);
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    // Any controller on top will do: it covers the form without removing it from the stack. The
    // rollback must therefore tell a form that is covered from one that is left.
    caller->navigationController()->pushViewController(std::make_shared<UIViewController>(), false);
    driver->settle();
    EXPECT_EQ(bridgesInContext(), 1) << "the form is still being filled in";
    ASSERT_TRUE(driver->back());
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    EXPECT_EQ(bridgesInContext(), 1);
    // The first step back only uncovered the form. This one takes the form itself off the stack,
    // and that is what rolls the record back.
    ASSERT_TRUE(driver->back());
    EXPECT_EQ(bridgesInContext(), 0);
}

TEST_F(QuickDetail, TheBridgeFormStoresThePasswordsDigestOnceAndDefaultsAClearedPortAndTimeout) {
    showCaller("ipad");
    BridgePtr bridge = Bridge::Add();
    auto form = open("BridgeDetailViewController", Value(bridge));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->popupContentSize(), (CGSize{600, 500}));
    EXPECT_EQ(caller->popupController()->contentSize(), (CGSize{600, 500}));
    EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{
                                 {"Bridge Server", "Port", "SSL", "Timeout"}, {"User", "Password"}, {"Save"}}));
    EXPECT_EQ(form->root()->title(), "Bridge");
    typeInto(*form, "Bridge Server", "10.0.0.5");
    // Emptied on purpose, as is the timeout below, so that the 12345 and the 30 found later must
    // have been filled in for a cleared field.
    typeInto(*form, "Port", "");
    typeInto(*form, "Timeout", "");
    typeInto(*form, "User", "admin");
    typeInto(*form, "Password", "secret");
    ASSERT_TRUE(driver->tap("Save"));
    ASSERT_EQ(storedBridges().size(), 1u);
    BridgePtr stored = storedBridges()[0];
    // Checked against the written digest as well as against MD5(): the second check alone would
    // still pass if the function itself began to give something else.
    EXPECT_EQ(stored->password(), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_EQ(stored->password(), MD5("secret"));
    EXPECT_EQ(stored->port(), 12345);
    EXPECT_EQ(stored->timeout(), 30);
    EXPECT_EQ(stored->server(), "10.0.0.5");
    EXPECT_EQ(stored->userid(), "admin");

    // Saved again untouched: the field holds the digest, which is not hashed again.
    auto again = open("BridgeDetailViewController", Value(stored));
    ASSERT_TRUE(again);
    // Nothing was typed before this save. Hashing whatever the field holds would store the digest
    // of the digest, which the next checks would show.
    ASSERT_TRUE(driver->tap("Save"));
    ASSERT_EQ(storedBridges().size(), 1u);
    EXPECT_EQ(storedBridges()[0]->password(), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_EQ(storedBridges()[0]->port(), 12345);
}

}  // namespace

namespace {

// The real bridge list behind the form: its checks refuse what the form hands it.
TEST_F(QuickDetail, TheBridgeListRefusesANumberItCannotUseAndTheFormKeepsTheInput) {
    // Has the registry build this screen with the real ScreenFactory, so the saves below meet the
    // bridge list's own checks and not the answers of CallerData.
    registry->makers[SCREEN_BRIDGE] = [](const ParentPtr& parent) { return ScreenFactory().GetScreen(SCREEN_BRIDGE, parent); };
    driver = std::make_unique<UIDriver>("ipad");
    caller = showMain(*driver, delegate()->GetScreen(SCREEN_BRIDGE, nullptr));
    ASSERT_TRUE(driver->runScript("tap view 1"));
    std::shared_ptr<DetailForm> opened;
    // The form is opened by the screen itself here and not by open(), so the test waits until the
    // data controller reports it.
    ASSERT_TRUE(runUntil([&] { return (opened = caller->dataController()->lastDetailViewController()) != nullptr; }));
    driver->settle();
    auto form = std::dynamic_pointer_cast<QuickDetailViewController>(opened);
    ASSERT_TRUE(form);
    EXPECT_EQ(caller->popupController()->contentSize(), (CGSize{600, 500}));
    // These three fields are valid and stay so through all the rounds, which leaves the one typed
    // in the loop as the only cause for a refusal.
    typeInto(*form, "Bridge Server", "10.0.0.9");
    typeInto(*form, "User", "admin");
    typeInto(*form, "Password", "secret");
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;  // without the grouping, which follows the locale
        const char* message;
    };
    // A number past what the field keeps is refused as a zero is, and stays as typed.
    const Case cases[] = {
        {"Timeout", "0", "0", "Timeout invalid."},
        {"Timeout", "12345678901234567890", "12345678901234567890", "Timeout invalid."},
        {"Timeout", "99999999999999999999", "99999999999999999999", "Timeout invalid."},
        {"Port", "100000000000000000000", "100000000000000000000", "Port is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(*form, c.field, c.typed);
        // Looked at before the save and again after it: first that the field itself does not cut
        // or clamp a number of twenty digits, then that the refusal does not change it either.
        EXPECT_EQ(withoutGrouping(fieldOf(*form, c.field)->text()), c.shown);
        MessageHelper::recorder().clear();
        ASSERT_TRUE(driver->tap("Save"));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.message);
        EXPECT_EQ(alerts()[0].title, "Information") << "a refusal, not a crash";
        ASSERT_TRUE(driver->pressAlertButton("OK"));
        EXPECT_TRUE(caller->popupController()) << "the form stays";
        EXPECT_EQ(fieldOf(*form, "User")->text(), "admin");
        EXPECT_EQ(withoutGrouping(fieldOf(*form, c.field)->text()), c.shown);
        // Asks the database file through the sqlite3 tool and so goes round the context, which may
        // hold the new bridge unsaved. The tool ends its output with a line break, hence the
        // expected "0\n".
        EXPECT_EQ(StoreHome::sqlite3Tool(home() + "/Library/Private Documents/Stelvane.sqlite", "SELECT count(*) FROM Bridge"), "0\n");
        // An emptied field takes its default on saving, so this case cannot spoil the next one.
        // After the last round both fields are empty, which is why the save below stores 30 and
        // 12345.
        typeInto(*form, c.field, "");
    }

    // Mended, it saves: the password's digest once, whatever the refused saves did.
    MessageHelper::recorder().clear();
    ASSERT_TRUE(driver->tap("Save"));
    EXPECT_TRUE(alerts().empty());
    ASSERT_EQ(storedBridges().size(), 1u);
    EXPECT_EQ(storedBridges()[0]->timeout(), 30);
    EXPECT_EQ(storedBridges()[0]->port(), 12345);
    EXPECT_EQ(storedBridges()[0]->password(), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_FALSE(caller->popupController());
    // The new bridge must also show up in the list under the form, not just in the store.
    EXPECT_NE(driver->viewWithText("10.0.0.9"), nullptr);
}

}  // namespace

namespace {

// The folder form hands the named row to the caller, which saves it when it likes and then
// tells the form; a rename comes with the caller's own title.
TEST_F(QuickDetail, TheFolderFormHandsTheNamedRowToTheCallerWhichClosesItWhenDone) {
    showCaller("ipad");
    // The caller's synchronous answer is set to no, so nothing but the later afterSave can account
    // for the form closing.
    CallerData::answer = false;
    auto form = open("DirectoryDetailViewController", Value::dictionary({{"name", Value("")}}));
    ASSERT_TRUE(form);
    // No title was passed to open(), so the form uses its own. The rename further down passes one,
    // which replaces it.
    EXPECT_EQ(form->root()->title(), "Create Folder");
    EXPECT_EQ(caller->popupController()->contentSize(), (CGSize{400, 200}));
    typeInto(*form, "Name", "reports");
    ASSERT_TRUE(driver->tap("Save"));
    ASSERT_EQ(callerData()->savedBySender.size(), 1u);
    EXPECT_EQ(callerData()->savedBySender[0]["name"], Value("reports"));
    // The typed name must have reached the form's own row too, not only the one handed to the
    // caller.
    EXPECT_EQ(form->currentRow()["name"], Value("reports"));
    EXPECT_TRUE(callerData()->saved.empty()) << "no synchronous save";
    EXPECT_TRUE(caller->popupController()) << "open until the caller says it is done";
    // The test speaks for the caller here: this is the call that tells the form the row has been
    // saved, and only then does it close.
    form->afterSave();
    driver->settle();
    EXPECT_FALSE(caller->popupController());

    auto rename = open("DirectoryDetailViewController", Value::dictionary({{"name", Value("old.txt")}}), "Rename");
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->root()->title(), "Rename");
    EXPECT_EQ(fieldOf(*rename, "Name")->text(), "old.txt");
}

}  // namespace

namespace {

// A form on a stored record with a choice list: the server picked from a list.
class PickServerForm : public QuickDetailViewController {
public:
    std::string className() const override { return "PickServerForm"; }
    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override {
        auto server = FormRadioElement::initWithItems({Value("alpha"), Value("beta")}, 0, "Server");
        // Binds the chosen item itself and not its place in the list, so Save reads the text
        // "beta" under the key "server".
        server->setBind("selectedItem:server");
        return oneFieldForm("PickServerForm", "Pick", server);
    }
    std::optional<bool> Save(const Value& values) override {
        // The row is the Bridge record itself, unlike the dictionary given to EchoForm. The values
        // are written into it first, and then the same record goes to the caller to be saved.
        auto bridge = currentRow().asObjectOf<Bridge>();
        bridge->setServer(values["server"].stringValue());
        // The form has no field for the user, so a fixed one is filled in.
        bridge->setUserid("admin");
        // The caller's answer is passed on as the form's own, so the caller decides whether the
        // save counts as accepted.
        return callerDataController()->saveRow(currentRow());
    }
};

// Choosing from a list over the form is still filling it in: the new record stays.
TEST_F(QuickDetail, AChoiceListOverTheFormKeepsTheNewRecordOnEitherDevice) {
    registerClass(Class<Object>::of<PickServerForm>("PickServerForm"));
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        showCaller(device);
        BridgePtr bridge = Bridge::Add();
        callerData()->setLastClickedButton(1);
        auto form = open("PickServerForm", Value(bridge));
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver->tap("Server"));
        driver->settle();
        // The list is open at this point. On either device the record must survive both its
        // opening and, as checked again below, its closing.
        EXPECT_EQ(bridgesInContext(), 1);
        ASSERT_TRUE(driver->tap("beta"));
        // Time passes only when the test moves its clock, so anything the choice has put off
        // becomes due here and runs in the settle that follows.
        clock.advance(0.31);
        driver->settle();
        EXPECT_EQ(bridgesInContext(), 1);
        ASSERT_TRUE(driver->tap("Save"));
        driver->settle();
        auto stored = storedBridges();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]->server(), "beta");
        // Removed so that the phone's round starts from an empty store; a bridge left over would
        // make its counts two instead of one.
        ASSERT_TRUE(Bridge::Delete(stored[0]));
    }
}

}  // namespace
