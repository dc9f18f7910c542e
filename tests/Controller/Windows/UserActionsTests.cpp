// A directory user's menu (password, enable/disable, unlock) and the event logs' since-date:
// what is asked, what is refused before anything is sent, and the exact values sent.

#include <gtest/gtest.h>

#include <ctime>

#include "Controller/Windows/WindowsBridgeDataController.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "forms/QuickDetailViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/ui/UITextField.h"
#include "tests/Controller/ModuleChainTesting.h"

namespace {

// Follows a directory user's actions from the menu tile to the decrypted request, and the event
// log's date from the sheet to the text sent. The tests walk to a list or menu, act on it or
// directly on its data controller, then read the prompts, the recorded messages and the parameters
// the test bridge received. A user's menu acts on the row it was opened with, so the order of
// opening, overriding a reply and reloading decides which user a step concerns.
constexpr const char* adaDN = "CN=Ada Lovelace,OU=Staff,DC=corp,DC=example";

// userMenu opens row "0" of the users list, and the expected name and DN rest on that row.
// answerPrompt suits password prompts alone: it fails a field that shows its text, and it settles
// after the press so that a following prompt or message is already up when it returns.
class UserActions : public ModuleChainTest {
protected:
    ChainGridPtr home(UIDriver& driver) { return showFirst(driver, "SCREEN_WIN_HOME_ID", serversNode("SCREEN_WINOWS_SERVER", "BUILD01")); }
    // The menu of the first user, "Ada Lovelace".
    ChainGridPtr userMenu(UIDriver& driver) { return walk(driver, home(driver), {"Active Directory", "Users", "0"}); }
    // Types into the prompt on screen and presses the button; false without a prompt.
    bool answerPrompt(UIDriver& driver, const std::string& title, const std::string& typed, const char* button) {
        UIAlertView* prompt = shownAlert(driver);
        if (!prompt) return false;
        EXPECT_EQ(prompt->title(), title);
        prompt->textFieldAtIndex(0)->setText(typed);
        EXPECT_TRUE(prompt->textFieldAtIndex(0)->isSecureTextEntry());
        const bool pressed = driver.pressAlertButton(button);
        driver.settle();
        return pressed;
    }
};

TEST_F(UserActions, ThePasswordIsTypedTwiceAndLeavesEncryptedUnderTheServersToken) {
    struct Case {
        const char* first;
        const char* firstButton;
        const char* second;  // nullptr: no second prompt comes
        const char* secondButton;
        const char* message;  // nullptr: none
        bool sent;
    };
    // The second row differs from the first in the case of one letter, so the comparison must be
    // exact. An empty first entry is refused before the retype prompt, and Cancel at either prompt
    // ends the exchange silently. The "ä" takes two bytes in UTF-8, which makes the encrypted
    // round trip cover more than ASCII.
    const Case cases[] = {
        {"N3w-pässword", "Ok", "N3w-pässword", "Ok", "Password changed successfully.", true},
        {"N3w-pässword", "Ok", "n3w-pässword", "Ok", "Password does not match.", false},
        {"", "Ok", nullptr, nullptr, "Password is invalid.", false},
        {"N3w-pässword", "Cancel", nullptr, nullptr, nullptr, false},
        {"N3w-pässword", "Ok", "N3w-pässword", "Cancel", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.firstButton + " / " + (c.second ? c.second : "-"));
        UIDriver driver("ipad");
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        ChainGridPtr menu = userMenu(driver);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), "Ada Lovelace");
        openTile(driver, menu, "Set Password");
        ASSERT_TRUE(answerPrompt(driver, "New Password\n", c.first, c.firstButton));
        if (c.second) { ASSERT_TRUE(answerPrompt(driver, "Retype Password", c.second, c.secondButton)); }
        if (c.message) {
            ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
            EXPECT_EQ(messages(), std::vector<std::string>{std::string("Information: ") + c.message});
        } else {
            driver.settle();
            EXPECT_TRUE(alerts().empty());
        }
        // The message has to go first, or shownAlert would find it instead of a stray prompt.
        closeMessages(driver);
        EXPECT_EQ(shownAlert(driver), nullptr) << "no further prompt";
        auto data = menu->data<WindowsBridgeDataController>();
        EXPECT_FALSE(data->password().has_value()) << "the typed password is not kept";
        if (!c.sent) {
            EXPECT_TRUE(sent("ChangeUserPassword").empty());
            continue;
        }
        const Array parameters = parametersOf("ChangeUserPassword");
        ASSERT_EQ(parameters.size(), 2u);
        EXPECT_EQ(parameters[0], Value(adaDN));
        // Rules out the plain password; the next line shows that the value is still the typed one,
        // with the first 16 characters of the token as the key.
        EXPECT_NE(parameters[1], Value(c.first));
        EXPECT_EQ(CryptoHelper::decrypt(parameters[1].stringValue(), std::string(kAppToken).substr(0, 16)), c.first);
    }
}

TEST_F(UserActions, EnableDisableAndUnlockFollowTheUsersRow) {
    UIDriver driver("ipad");
    ChainGridPtr menu = userMenu(driver);
    ASSERT_TRUE(menu);
    const std::size_t depth = navigation->viewControllers().size();

    // Ada's row says she is not locked, so the action ends in a message without a question.
    openTile(driver, menu, "Unlock");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: The user is already unlocked."});
    closeMessages(driver);
    EXPECT_EQ(shownAlert(driver), nullptr);
    MessageHelper::recorder().clear();

    // The list reloads after the change and shows a locked, inactive user.
    bridge.setOverrideFor("Dornvale.Bridge.Windows.ActiveDirectory, Dornvale.Bridge.Windows", "GetUsers",
                          {.body = R"({"Success": true, "Message": null, "Tables": [{"Name": "Users", "CurrentPage": 1, "TotalPages": 1,
        "Columns": [{"Name": "Name", "Header": "Name", "Type": "String", "Length": 10, "Order": 1, "Hide": "N"},
                    {"Name": "DN", "Header": "DN", "Type": "String", "Length": 40, "Order": 2, "Hide": "N"},
                    {"Name": "IsActive", "Header": "IsActive", "Type": "String", "Length": 3, "Order": 3, "Hide": "N"},
                    {"Name": "IsLocked", "Header": "IsLocked", "Type": "String", "Length": 3, "Order": 4, "Hide": "N"}],
        "Rows": [{"Order": 1, "Columns": [{"Column": 1, "Value": "Grace"}, {"Column": 2, "Value": "CN=Grace"},
                                          {"Column": 3, "Value": "No"}, {"Column": 4, "Value": "Yes"}]}]}]})"});
    // The open menu keeps the row it was opened with: the override already answers with Grace, yet
    // the question is still about Ada. She is active, so the change on offer is "Disable".
    openTile(driver, menu, "Enable/Disable");
    UIAlertView* question = shownAlert(driver);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Disable");
    EXPECT_EQ(question->message(), "User Ada Lovelace?");
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    // The second value is the state wanted, not the present one: "No" makes an active user
    // inactive, and "Yes" further down enables Grace.
    EXPECT_EQ(parametersOf("ChangeUserState"), texts({adaDN, "No"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: User state changed."});
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().size(), depth - 1) << "the user's menu closes";
    closeMessages(driver);
    MessageHelper::recorder().clear();

    ChainGridPtr users = top();
    ASSERT_TRUE(users);
    // Waits for the content instead of a count: the reload runs after the change, and the line
    // begins with the Name column, followed by the others.
    ASSERT_TRUE(runUntil([&] { return users->lines().size() == 1 && users->lines()[0].rfind("Grace", 0) == 0; }));
    ChainGridPtr grace = openRow(driver, users, 0);
    openTile(driver, grace, "Enable/Disable");
    ASSERT_TRUE(shownAlert(driver));
    EXPECT_EQ(shownAlert(driver)->title(), "Enable");
    MessageHelper::recorder().clear();
    driver.pressAlertButton("Ok");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(parametersOf("ChangeUserState"), texts({"CN=Grace", "Yes"}));
    driver.settle();
    closeMessages(driver);
    // A state change closes the user's menu, so the row is opened again. The override still
    // reports IsLocked "Yes", so this time Unlock asks first.
    grace = openRow(driver, users, 0);
    openTile(driver, grace, "Unlock");
    ASSERT_TRUE(shownAlert(driver));
    EXPECT_EQ(shownAlert(driver)->message(), "User Grace?");
    driver.pressAlertButton("Ok");
    ASSERT_TRUE(waitForCall("UnlockUser"));
    EXPECT_EQ(parametersOf("UnlockUser"), texts({"CN=Grace"}));
}

TEST_F(UserActions, ANewUserNeedsEveryFieldAndItsPasswordLeavesEncrypted) {
    UIDriver driver("ipad");
    ChainGridPtr users = walk(driver, home(driver), {"Active Directory", "Users"});
    ASSERT_TRUE(users);
    auto data = users->data<WindowsBridgeDataController>();
    auto user = std::make_shared<WindowsUser>();
    user->firstName = "";
    // Saves straight through the controller, without the form. The other three fields are left as
    // constructed and are refused as well; the problems come joined in one message, not as one
    // alert per field.
    data->saveUser(user, nullptr);
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Information: FirstName is invalid.\r\nLastName is invalid.\r\nLogonName is invalid.\r\nPassword is invalid."});
    EXPECT_TRUE(sent("CreateUser").empty());
    closeMessages(driver);
    MessageHelper::recorder().clear();

    user->firstName = "Grace";
    user->lastName = "Hopper";
    user->logonName = "ghopper";
    user->password = "C0b0l-1959";
    data->saveUser(user, nullptr);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: User Created Successfully."});
    const Array parameters = parametersOf("CreateUser");
    ASSERT_EQ(parameters.size(), 4u);
    // The logon name goes first, then the first and last name; the password is fourth and is
    // checked apart because it is encrypted.
    EXPECT_EQ(Array(parameters.begin(), parameters.begin() + 3), texts({"ghopper", "Grace", "Hopper"}));
    EXPECT_EQ(CryptoHelper::decrypt(parameters[3].stringValue(), std::string(kAppToken).substr(0, 16)), "C0b0l-1959");
}

// The new user's form: it stays open with what was typed until the bridge created the user.
TEST_F(UserActions, TheNewUserFormClosesOnlyWhenTheUserWasCreated) {
    UIDriver driver("ipad");
    ChainGridPtr users = walk(driver, home(driver), {"Active Directory", "Users"});
    ASSERT_TRUE(users);
    auto data = users->data<WindowsBridgeDataController>();
    data->addRow();
    std::shared_ptr<DetailForm> opened;
    ASSERT_TRUE(runUntil([&] { return (opened = data->lastDetailViewController()) != nullptr; }));
    driver.settle();
    auto form = std::dynamic_pointer_cast<QuickDetailViewController>(opened);
    ASSERT_TRUE(form);
    ASSERT_TRUE(users->popupController());
    EXPECT_EQ(form->root()->title(), "User");
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"First Name", "Grace"}, {"Last Name", "Hopper"}, {"Logon Name", "ghopper"}, {"Password", "C0b0l-1959"}};
    // Fields are found by title in the first section. A title that matches nothing is skipped here
    // and would surface at the save as a refused field.
    for (const auto& [title, text] : typed)
        for (const FormElementPtr& item : form->root()->sections().front()->elements())
            if (auto entry = std::dynamic_pointer_cast<FormEntryElement>(item); entry && entry->title() == title) entry->setTextValue(text);

    // Drops the connection for one call, so the second save gets the normal reply without the
    // override being removed.
    bridge.setOverrideFor("Dornvale.Bridge.Windows.ActiveDirectory, Dornvale.Bridge.Windows", "CreateUser",
                          {.closeConnection = true, .times = 1});
    form->onSave(Value());
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    // The title tells the causes apart: a refused field comes as "Information", the lost
    // connection as "Error".
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_TRUE(users->popupController()) << "the form stays";
    closeMessages(driver);
    MessageHelper::recorder().clear();

    // Nothing is typed again; the parameters read below show that the fields survived the failed
    // save.
    form->onSave(Value());
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: User Created Successfully."});
    const Array sentUser = parametersOf("CreateUser");
    ASSERT_EQ(sentUser.size(), 4u);
    EXPECT_EQ(Array(sentUser.begin(), sentUser.begin() + 3), texts({"ghopper", "Grace", "Hopper"}));
    EXPECT_FALSE(users->popupController()) << "the form closes";
}

// The bridge parses the since-date: Gregorian years and ASCII digits in the device's zone,
// whatever calendar and digits the device's language uses.
TEST_F(UserActions, TheSinceDateIsADayBackInTheBridgesFormatUnderAnyLocale) {
    // Bangkok is seven hours ahead of UTC with no summer time, so the fixed shift below holds on
    // whatever day the test runs.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Bangkok"));
    // Works out the expected text without the locale and zone classes: shift by 7 hours, then read
    // the result as UTC. For 0 it gives "1970/01/01 07:00".
    const auto format = [](double secondsSince1970) {
        const std::time_t local = std::time_t(secondsSince1970) + 7 * 3600;
        std::tm parts{};
        gmtime_r(&local, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &parts);
        return std::string(text);
    };
    // The test clock moves while the bridge is waited for: each date is checked against the
    // clock before and after the step that took it.
    const auto now = [] { return Clock::now().secondsSince1970; };
    // The Buddhist calendar counts 543 years more, so 2024 would be written 2567, and Arabic as
    // used in Egypt has its own digits; either would spoil the text if the locale reached the
    // format.
    for (const char* locale : {"en_US", "th_TH@calendar=buddhist", "ar_EG"}) {
        SCOPED_TRACE(locale);
        NSLocale::setCurrentLocale(NSLocale(locale));
        UIDriver driver("ipad");
        bridge.clearRequests();
        double before = now();
        ChainGridPtr log = walk(driver, home(driver), {"EventLogs", "System"});
        ASSERT_TRUE(log);
        auto data = log->data<WindowsBridgeDataController>();
        ASSERT_TRUE(data->calendarDate());
        double since = data->calendarDate()->secondsSince1970;
        // The date was taken somewhere between before and now, less 86400 seconds, so a range is
        // checked and not one value.
        EXPECT_GE(since, before - 86400);
        EXPECT_LE(since, now() - 86400);
        EXPECT_EQ(parametersOf("GetEventLogs"), (Array{Value("System"), Value(format(since))}));

        // A day on the date sheet, then Done: the list asks again from that day. The toolbar
        // button is the sheet's origin.
        for (auto [button, back] : {std::pair{"Today", 0}, std::pair{"Yesterday", 86400}}) {
            before = now();
            performSelector(*data, "calendar:", Value(std::static_pointer_cast<Object>(log->view()->self())));
            driver.settle();
            ASSERT_TRUE(data->actionSheetDatePicker());
            // Opening the list has already asked once, so the wait must count from here or the
            // earlier call would satisfy it.
            const std::size_t asked = sent("GetEventLogs").size();
            ASSERT_TRUE(driver.tap(button));
            ASSERT_TRUE(driver.tap("Done"));
            ASSERT_TRUE(waitForCall("GetEventLogs", asked));
            since = data->calendarDate()->secondsSince1970;
            // A picked day keeps the time of day: "Today" lands at the moment of picking,
            // "Yesterday" 86400 seconds before it, not at midnight.
            EXPECT_GE(since, before - back) << button;
            EXPECT_LE(since, now() - back) << button;
            EXPECT_EQ(parametersOf("GetEventLogs"), (Array{Value("System"), Value(format(since))})) << button;
            driver.settle();
        }
    }
    // Locale and zone are set for the process, not the fixture; left in place they would carry
    // over into later tests.
    NSLocale::setCurrentLocale(std::nullopt);
    NSTimeZone::setDefaultTimeZone(std::nullopt);
}

// The first row of the pick list and of the user's own groups alike, which is why row 0 serves
// both the add and the remove.
constexpr const char* developersDN = "CN=Developers,OU=Groups,DC=corp,DC=example";

// A user's groups: add opens the groups to pick from, a picked group is added and the user's
// groups below reload while the pick list stays; remove takes the selected group away.
TEST_F(UserActions, GroupsAreAddedFromThePickListAndRemovedFromTheUsersGroups) {
    UIDriver driver("ipad");
    ChainGridPtr memberOf = walk(driver, userMenu(driver), {"MemberOf"});
    ASSERT_TRUE(memberOf);
    EXPECT_EQ(parametersOf("GetUserMemberof"), texts({adaDN}));

    memberOf->data<WindowsBridgeDataController>()->addRow();
    driver.settle();
    ChainGridPtr groups = top();
    ASSERT_NE(groups, memberOf);
    EXPECT_EQ(groups->screen()->id, "SCREEN_WIN_USER_GROUP_SELECTION_ID");
    load(groups);
    // Opening the pick list borrows this field of the screen record; empty is its normal value
    // here.
    EXPECT_EQ(memberOf->screen()->childscreen, "") << "the list's own child comes back after the segue";

    const int reloads = memberOf->reloads;
    openRow(driver, groups, 0);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    // The last value says whether to remove: "No" adds the user, "Yes" below takes the user out.
    EXPECT_EQ(parametersOf("AddRemoveUserToGroup"), texts({adaDN, developersDN, "No"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: User added to Group."});
    EXPECT_TRUE(runUntil([&] { return memberOf->reloads > reloads; })) << "the user's groups reload";
    EXPECT_EQ(top(), groups) << "the pick list stays";
    closeMessages(driver);
    MessageHelper::recorder().clear();

    navigation->popViewControllerAnimated(false);
    driver.settle();
    memberOf->selected = 0;
    EXPECT_FALSE(memberOf->data()->deleteRow()) << "the reply reloads the list";
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(parametersOf("AddRemoveUserToGroup"), texts({adaDN, developersDN, "Yes"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: User removed from Group."});
    // Cleared because after the reload index 0 may belong to another group, which a second remove
    // would hit.
    EXPECT_EQ(memberOf->selected, -1);
}

}  // namespace
