/*
 * Turns button presses and alert answers on the lists of a Windows machine into bridge calls, and
 * reports the replies. State changes run from toolbarAction through a show method to
 * confirmStateChange, and the alert answer comes back to changeState with the button id as its
 * tag. User, group and password actions build their parameters from the rows selected along the
 * chain of parent screens and go out through send, whose block runs on success to show a message
 * and refresh screens. Between steps the object itself keeps just the first typed password, the
 * date picker and the event-log date.
 */
#include "Controller/Windows/WindowsBridgeDataController.h"

#include <array>
#include <utility>

#include "Controller/Windows/ActionCall.h"
#include "Controller/Windows/ChainParameters.h"
#include "foundation/AlertViewHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSDate+Extras.h"
#include "foundation/StringEncryption.h"
#include "foundation/Util.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/ui/UINavigationController.h"
#include "screens/BaseViewController.h"
#include "screens/DetailForm.h"
#include "screens/BridgeScreenData.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/SegueRequest.h"

// A word per button id: start, stop, pause, restart, suspend; nullptr where the list's
// service has none.
struct WindowsStateWords {
    // The order of these fields is the order of the initialisers in the word tables below, so a
    // new word has to be added in the same place in each table.
    const char* start;
    const char* stop;
    const char* pause;
    const char* restart;
    const char* suspend;

    // No word comes back in two cases: the tag is not one of the five, or the list has nullptr for
    // it. With poolWords, tag 23 gives "Recycle" while tag 22 gives nothing.
    std::optional<std::string> of(std::int64_t tag) const {
        const char* word = tag == 14 ? start : tag == 15 ? stop : tag == 22 ? pause : tag == 23 ? restart : tag == 24 ? suspend : nullptr;
        return word ? std::optional<std::string>(word) : std::nullopt;
    }
};

namespace {

// Each id is used both to recognise the current screen and to name the list whose selected row
// supplies a column, so it has to equal the id of the screen's record.
constexpr const char* SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID = "SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID";
constexpr const char* SCREEN_WIN_USER_MEMBEROF_ID = "SCREEN_WIN_USER_MEMBEROF_ID";
constexpr const char* SCREEN_WIN_USER_GROUP_SELECTION_ID = "SCREEN_WIN_USER_GROUP_SELECTION_ID";

// Callers pass the bare name, such as "Sites". The prefix and the part after the comma are added
// here, so a full name handed to send would be wrapped twice.
std::string windowsService(const std::string& service) {
    return "Dornvale.Bridge.Windows." + service + ", Dornvale.Bridge.Windows";
}

// Besides being sent for services, sites and computers, these words fill the question for the
// virtual machine lists, through getServiceAction.
constexpr WindowsStateWords serviceWords{"Start", "Stop", "Pause", "Restart", "Suspend"};
// The nullptr entries end the action early: confirmStateChange gets no word for pause or suspend
// and shows no alert.
constexpr WindowsStateWords poolWords{"Start", "Stop", nullptr, "Recycle", nullptr};
// These are the words sent, not the words asked, so they can change with the bridge without
// touching the confirmation text.
constexpr WindowsStateWords hyperVisorWords{"Enabled", "ShutDown", "Paused", "Reboot", "Suspended"};
// A nullptr here is caught in changeState, which returns before building a call.
constexpr WindowsStateWords esxWords{"Enabled", "Disabled", nullptr, nullptr, "Suspended"};

// "Yes" and "No" are how the directory lists say a user is active or locked.
constexpr const char* yes = "Yes";
constexpr const char* no = "No";

}  // namespace

// What "Ok" on a state-change confirmation sends from each list: [key column, word].
struct WindowsBridgeDataController::StateChange {
    // Serves twice: it is compared with the host screen's id, and changeState reads the key from
    // the row selected on the screen of this id.
    const char* screen;
    const char* service;
    const char* method;
    // The column that identifies the row to the bridge: "Path" for the ESX list, "Name" for the
    // other five.
    const char* keyColumn;
    const WindowsStateWords* words;
    // Kept as plain text and localized when the reply arrives, not when the table is built.
    const char* success;
};

// A result other than nullptr also tells the alert handler that the current list is a state-change
// list, so adding a row here changes how every confirmed alert on that screen is read.
const WindowsBridgeDataController::StateChange* WindowsBridgeDataController::stateChangeOf(const std::string& screenId) {
    // Static, because the function returns a pointer into the array and the pointer has to outlive
    // the call.
    static const std::array<StateChange, 6> changes = {{
        {"SCREEN_WIN_SERVICE_ID", "Services", "ChangeServiceStatus", "Name", &serviceWords, "Operation Completed Successfully."},
        {"SCREEN_WIN_IIS_SITE_ID", "Sites", "ChangeStatus", "Name", &serviceWords, "Operation Completed Successfully."},
        {"SCREEN_WIN_IIS_APPLICATION_POOL_ID", "ApplicationPools", "ChangeStatus", "Name", &poolWords,
         "Operation Completed Successfully."},
        {"SCREEN_WIN_ACTIVE_DIRECTORY_COMPUTER_ID", "Computer", "ChangeMachineState", "Name", &serviceWords,
         "Machine state changed."},
        {"SCREEN_WIN_HYPERVISOR_ID", "HyperVisor", "ChangeVirtualMachineState", "Name", &hyperVisorWords,
         "Machine state changed."},
        {"SCREEN_WIN_ESX_ID", "VmxHost", "ChangeGuestState", "Path", &esxWords, "Machine state changed."},
    }};
    // Ids are unique in the table, so the first match is the one match. An empty id, which
    // screenId gives without a screen, matches nothing.
    for (const StateChange& change : changes)
        if (screenId == change.screen) return &change;
    return nullptr;
}

const ActionTable& WindowsBridgeDataController::classActions() {
    using Self = WindowsBridgeDataController;
    // Built once, on top of the base class's table, so inherited actions stay reachable. Lookups
    // go by text: a name here has to be spelled exactly as in the screen data or picker that asks
    // for it, "showEanbleDisableUser" included. The five button actions share one method because
    // the list's own toolbarMethod decides what happens next.
    static const ActionTable table =
        ActionTable::declare<Self>(TableDataController::classActions())
            .action("showServiceAction:", &Self::showServiceAction)
            .action("showSiteAction:", &Self::showSiteAction)
            .action("showApplicationPoolAction:", &Self::showApplicationPoolAction)
            .action("showComputerAction:", &Self::showComputerAction)
            .action("startTouched:", &Self::toolbarAction)
            .action("stopTouched:", &Self::toolbarAction)
            .action("pauseTouched:", &Self::toolbarAction)
            .action("restartTouched:", &Self::toolbarAction)
            .action("suspendTouched:", &Self::toolbarAction)
            .action("setUserPassword", &Self::setUserPassword)
            .action("showEanbleDisableUser", &Self::showEanbleDisableUser)
            .action("showUnlockUser", &Self::showUnlockUser)
            .action("saveGroup", &Self::saveGroup)
            .action("calendarTouched:", &Self::calendarTouched)
            .action("dateWasSelected:element:", &Self::dateWasSelected)
            .action("eventlogParameters", &Self::eventlogParameters);
    return table;
}

// ----- Helpers -----

std::string WindowsBridgeDataController::screenId() const {
    // Gives an empty string when there is no host or no screen, which callers can compare with ids
    // without a check of their own.
    auto controller = host();
    return controller && controller->screen() ? controller->screen()->id : std::string();
}

// Works once a shared_ptr owns the object, so it can't be called from a constructor. The downcast
// holds because the object is of this class whenever this method runs on it.
std::shared_ptr<WindowsBridgeDataController> WindowsBridgeDataController::strongSelf() {
    return std::static_pointer_cast<WindowsBridgeDataController>(shared_from_this());
}

// Weak, so that an open alert does not keep the data controller alive.
std::weak_ptr<UIAlertViewDelegate> WindowsBridgeDataController::alertDelegate() {
    return std::static_pointer_cast<UIAlertViewDelegate>(strongSelf());
}

bool WindowsBridgeDataController::hasSelectedRow() const {
    auto grid = mainGridViewController();
    // The sign is tested before the cast because -1, the "no row" value, would become a huge
    // unsigned number. The upper bound covers a selection left over from a longer list: with three
    // rows, 0 to 2 pass and 3 does not.
    return grid && grid->selectedRow() >= 0 && std::uint64_t(grid->selectedRow()) < count();
}

// The block is handed the controller as an argument, so callers have no need to capture this in a
// block that runs after the reply.
void WindowsBridgeDataController::send(const std::string& service, const std::string& method, MutableArray parameters,
                                       std::function<void(WindowsBridgeDataController&, const SingleResponse&)> onSuccess) {
    // A null array stands for a value that could not be read. Stopping here lets callers pass on
    // the result of take() unchecked.
    if (!parameters) return;
    ActionCall::send<WindowsBridgeDataController>(windowsService(service), method, std::move(parameters),
                                                  host(), strongSelf(), std::move(onSuccess));
}

void WindowsBridgeDataController::reloadList() {
    if (auto controller = host()) controller->refreshView();
}

void WindowsBridgeDataController::reloadScreenBelow() {
    auto controller = viewController();
    UINavigationController* navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    // Starts at 1 because the root has nothing under it. In a stack of menu, user list and user
    // menu, the user menu is found at 2 and the user list at 1 is refreshed. The search looks for
    // this screen instead of assuming it is on top, since another may have been pushed before the
    // reply came.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i] != controller) continue;
        // A screen below of another kind is left as it is.
        if (auto below = std::dynamic_pointer_cast<BaseViewController>(stack[i - 1])) below->refreshView();
        return;
    }
}

void WindowsBridgeDataController::closeScreen() {
    auto controller = viewController();
    UINavigationController* navigation = controller ? controller->navigationController() : nullptr;
    // The pop happens just when this screen is still on top. A reply can arrive after the user has
    // moved on, and popping then would take away a screen that has nothing to do with it.
    if (navigation && navigation->topViewController() == controller) navigation->popViewControllerAnimated(true);
}

// ----- State changes -----

std::optional<std::string> WindowsBridgeDataController::getServiceAction(std::int64_t tag) { return serviceWords.of(tag); }

// Apart from getServiceAction because the pool list says "Recycle" for tag 23 and has no word for
// 22 and 24.
std::optional<std::string> WindowsBridgeDataController::getApplicationPoolAction(std::int64_t tag) {
    return poolWords.of(tag);
}

void WindowsBridgeDataController::toolbarAction(const Value& sender) {
    auto controller = host();
    auto screen = controller ? std::dynamic_pointer_cast<BridgeScreenData>(controller->screen()) : nullptr;
    // The record names the method, for example "showServiceAction:", and a name this class does
    // not know is ignored. A record must not name one of the five button actions itself, since
    // they lead back here.
    if (screen && !screen->toolbarMethod.empty() && respondsToSelector(*this, screen->toolbarMethod))
        performSelector(*this, screen->toolbarMethod, sender);
}

void WindowsBridgeDataController::showServiceAction(const Value&) {
    // The pressed button is taken from lastClickedButton, not from the sender. Tag 15 fills the
    // placeholder to ask "Stop the Service?".
    confirmStateChange("%@ the Service?", getServiceAction(std::int64_t(lastClickedButton())));
}

void WindowsBridgeDataController::showSiteAction(const Value&) {
    confirmStateChange("%@ the Site?", getServiceAction(std::int64_t(lastClickedButton())));
}

void WindowsBridgeDataController::showApplicationPoolAction(const Value&) {
    confirmStateChange("%@ the Application Pool?", getApplicationPoolAction(std::int64_t(lastClickedButton())));
}

// The computers and both kinds of virtual machine ask with the service word: stop on a
// Hyper-V machine asks "Stop the Computer?" and sends "ShutDown".
void WindowsBridgeDataController::showComputerAction(const Value&) {
    confirmStateChange("%@ the Computer?", getServiceAction(std::int64_t(lastClickedButton())));
}

void WindowsBridgeDataController::confirmStateChange(const std::string& question, const std::optional<std::string>& word) {
    // Checked before the alert opens, so there is no question about a missing row or an action the
    // list lacks.
    if (!hasSelectedRow() || !word) return;
    // The button id travels as the alert's tag, which is how changeState learns what was confirmed
    // without a field to remember it.
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(),
                                        LocalizedStrings::getMessageWithFormat(question, {Value(*word)}), alertDelegate(),
                                        std::int64_t(lastClickedButton()));
}

void WindowsBridgeDataController::changeState(const StateChange& change, std::int64_t tag) {
    // The word is looked up again, this time in the list's own table. For tag 14 on the ESX list
    // the question said "Start" and the word sent is "Enabled".
    const std::optional<std::string> word = change.words->of(tag);
    if (!word) return;
    auto controller = host();
    // The bridge gets the row's key first and the word second. The key is read now, after the
    // answer, so it comes from the row selected at this moment.
    MutableArray parameters = ChainParameters(*this, controller ? controller->parent() : nullptr)
                                  .column(change.screen, change.keyColumn)
                                  .value(Value(*word))
                                  .take();
    send(change.service, change.method, std::move(parameters),
         [success = std::string(change.success)](WindowsBridgeDataController& self, const SingleResponse&) {
             MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(success), false);
             self.reloadList();
         });
}

// ----- Alerts -----

void WindowsBridgeDataController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    // In the password prompts Cancel is index 0 and OK is index 1, so any index but 1 is handled
    // as a refusal.
    const std::int64_t tag = alertView.tag();
    // Whatever the answer, a typed password is not kept past its prompts.
    if (buttonIndex != 1) {
        if (tag == newPasswordTag || tag == retypePasswordTag) password_.reset();
        // Tag 3 is handed up even when refused, so the base class sees that answer too. The other
        // refused tags end here.
        if (tag == 3) TableDataController::alertViewDidDismissWithButtonIndex(alertView, buttonIndex);
        return;
    }
    // This has to come before the switch: on the six state-change lists a confirmed tag is read as
    // a button id and does not reach the cases below.
    if (const StateChange* change = stateChangeOf(screenId())) {
        changeState(*change, tag);
        return;
    }
    switch (tag) {
    // Both prompts share one handler, which tells them apart by the tag.
    case newPasswordTag:
    case retypePasswordTag:
        changeUserPassword(alertView);
        return;
    case changeStateTag:
        changeUserState();
        return;
    case unlockTag:
        unlockUser();
        return;
    default:
        // The framework's delete confirmation.
        TableDataController::alertViewDidDismissWithButtonIndex(alertView, buttonIndex);
    }
}

// ----- Users and groups -----

void WindowsBridgeDataController::addRow() {
    auto controller = host();
    if (!controller || !controller->screen()) return;
    const ScreenDataPtr& screen = controller->screen();
    if (screen->id == SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID) {
        auto user = std::make_shared<WindowsUser>();
        Util::initObjectWithEmptyString(*user);
        controller->ShowDetail(Value(user), screen->detailViewController, std::nullopt);
    } else if (screen->id == SCREEN_WIN_USER_MEMBEROF_ID) {
        // The request starts from the membership screen and is then pointed at the group list,
        // where the chosen row is what saveGroup reads.
        auto request = SegueRequest::of(screen.get());
        request->childScreen = SCREEN_WIN_USER_GROUP_SELECTION_ID;
        request->contentIsMenu = false;
        if (auto source = viewController()) request->performFrom(*source);
    }
}

bool WindowsBridgeDataController::deleteRow() {
    // Other screens fall through both tests and send nothing.
    const std::string id = screenId();
    if (id == SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID) removeUser();
    else if (id == SCREEN_WIN_USER_MEMBEROF_ID) removeGroup();
    return false;
}

void WindowsBridgeDataController::removeUser() {
    auto controller = host();
    // Without a host the parent is null, and the chain has just this controller to read from. The
    // same pattern is used by the other calls below.
    MutableArray parameters = ChainParameters(*this, controller ? controller->parent() : nullptr)
                                  .column(SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "DN")
                                  .take();
    send("ActiveDirectory", "RemoveUser", std::move(parameters), [](WindowsBridgeDataController& self, const SingleResponse&) {
        MessageHelper::ShowMessage(LocalizedStrings::UserRemoved(), false);
        self.reloadList();
    });
}

// The last parameter of AddRemoveUserToGroup is "Yes" to remove and "No" to add.
void WindowsBridgeDataController::removeGroup() {
    auto controller = host();
    // Two rows on two screens are read: the user from the user list further up, the group from
    // this list. Both columns are called "DN", so the order, user before group, is what tells them
    // apart in the call.
    MutableArray parameters = ChainParameters(*this, controller ? controller->parent() : nullptr)
                                  .column(SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "DN")
                                  .column(SCREEN_WIN_USER_MEMBEROF_ID, "DN")
                                  .value(Value(yes))
                                  .take();
    send("ActiveDirectory", "AddRemoveUserToGroup", std::move(parameters),
         [](WindowsBridgeDataController& self, const SingleResponse&) {
             MessageHelper::ShowMessage(LocalizedStrings::UserRemovedFromGroup(), false);
             // Cleared before the reload because the index outlives the row. If row 2 of five was
             // removed, index 2 would then stand for the next group, and a second delete would hit
             // that one.
             if (auto grid = self.mainGridViewController()) grid->setSelectedRow(-1);
             self.reloadList();
         });
}

void WindowsBridgeDataController::saveGroup() {
    auto controller = host();
    // Same call as removeGroup, but the group comes from the selection list and the last word is
    // "No".
    MutableArray parameters = ChainParameters(*this, controller ? controller->parent() : nullptr)
                                  .column(SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "DN")
                                  .column(SCREEN_WIN_USER_GROUP_SELECTION_ID, "DN")
                                  .value(Value(no))
                                  .take();
    send("ActiveDirectory", "AddRemoveUserToGroup", std::move(parameters),
         [](WindowsBridgeDataController& self, const SingleResponse&) {
             MessageHelper::ShowMessage(LocalizedStrings::UserAddedToGroup(), false);
             // The membership list lies under the selection screen, so that is the one to refresh.
             self.reloadScreenBelow();
         });
}

void WindowsBridgeDataController::saveUser(const WindowsUserPtr& user, const std::shared_ptr<DetailForm>& sender) {
    if (!user) return;
    std::vector<std::string> messages;
    // Unset and empty fields count alike, so a form with nothing filled in yields four messages,
    // shown together.
    auto empty = [](const std::optional<std::string>& text) { return !text || text->empty(); };
    if (empty(user->firstName)) messages.push_back(LocalizedStrings::FirstNameIsInvalid());
    if (empty(user->lastName)) messages.push_back(LocalizedStrings::LastNameIsInvalid());
    if (empty(user->logonName)) messages.push_back(LocalizedStrings::LogonNameIsInvalid());
    if (empty(user->password)) messages.push_back(LocalizedStrings::PasswordInvalid());
    if (!messages.empty()) {
        MessageHelper::ShowMultipleMessage(messages, false);
        return;
    }
    // The password goes out in encrypted form, with the app token as the second argument. If
    // encryption gives nothing, the user sees a failure and no call is made.
    const std::optional<std::string> encrypted = StringEncryption::EncryptString(*user->password, BridgeCaller::AppToken().value_or(""));
    if (!encrypted) {
        MessageHelper::ShowMessage(LocalizedStrings::OperationFailed(), true);
        return;
    }
    // Dereferencing is valid here because the checks above returned for any unset field. The order
    // is logon name, first name, last name, password, which differs from the order of the checks.
    auto parameters = std::make_shared<Array>(Array{Value(*user->logonName), Value(*user->firstName), Value(*user->lastName),
                                                    Value(*encrypted)});
    // Held weakly, so a form closed before the reply is not kept alive by the pending call.
    std::weak_ptr<DetailForm> form = sender;
    send("ActiveDirectory", "CreateUser", std::move(parameters), [form](WindowsBridgeDataController& self, const SingleResponse&) {
        MessageHelper::ShowMessage(LocalizedStrings::UserCreated(), false);
        // The form closes and marks the list for reloading; without one the list reloads now.
        if (auto shown = form.lock()) shown->afterSave();
        else self.reloadList();
    });
}

// ----- The user menu -----

void WindowsBridgeDataController::setUserPassword() { promptPassword(false); }

void WindowsBridgeDataController::promptPassword(bool retype) {
    auto alert = UIAlertView::initWithTitle(retype ? LocalizedStrings::RetypePassword() : LocalizedStrings::NewPassword(), "\n",
                                            alertDelegate(), LocalizedStrings::Cancel(), {LocalizedStrings::OK()});
    // This style gives the alert its single text field, the one changeUserPassword reads at index
    // 0.
    alert->setAlertViewStyle(UIAlertViewStyle::SecureTextInput);
    // The tag is the sole record of which step is open, and changeUserPassword branches on it.
    alert->setTag(retype ? retypePasswordTag : newPasswordTag);
    alert->show();
}

// Runs once per prompt. The first answer is stored and opens the second prompt; the second answer
// is compared and sent. Typing "abc" and then "abd" ends with the mismatch message, and the user
// has to begin again from the first prompt.
void WindowsBridgeDataController::changeUserPassword(UIAlertView& alertView) {
    const std::string typed = alertView.textFieldAtIndex(0)->text();
    if (alertView.tag() == newPasswordTag) {
        // An empty password is refused before it is asked for again.
        if (typed.empty()) {
            MessageHelper::ShowMessage(LocalizedStrings::PasswordInvalid(), false);
            return;
        }
        password_ = typed;
        promptPassword(true);
        return;
    }
    // Taken out of the member before the comparison, so each way out below, mismatch and failed
    // encryption included, leaves password_ unset.
    const std::optional<std::string> first = std::exchange(password_, std::nullopt);
    // The first test covers a retype answer that arrives when no first password is stored.
    if (!first || typed != *first) {
        MessageHelper::ShowMessage(LocalizedStrings::PasswordNotMatch(), false);
        return;
    }
    const std::optional<std::string> encrypted = StringEncryption::EncryptString(typed, BridgeCaller::AppToken().value_or(""));
    if (!encrypted) {
        MessageHelper::ShowMessage(LocalizedStrings::OperationFailed(), true);
        return;
    }
    auto controller = host();
    MutableArray parameters = ChainParameters(*this, controller ? controller->parent() : nullptr)
                                  .column(SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "DN")
                                  .value(Value(*encrypted))
                                  .take();
    send("ActiveDirectory", "ChangeUserPassword", std::move(parameters), [](WindowsBridgeDataController&, const SingleResponse&) {
        MessageHelper::ShowMessage(LocalizedStrings::PasswordChanged(), false);
    });
}

void WindowsBridgeDataController::showEanbleDisableUser() {
    auto controller = host();
    const ParentPtr parent = controller ? controller->parent() : nullptr;
    auto active = ChainParameters::read(*this, parent, SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "IsActive");
    // The name is read just when the state was found, so the single check below covers both
    // values.
    auto name = active ? ChainParameters::read(*this, parent, SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "Name") : std::nullopt;
    if (!name) return;
    // Anything other than an exact "Yes" counts as inactive. The title offers the opposite of the
    // present state: "Yes" leads to "Disable".
    const bool isActive = active->stringValue() == yes;
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::getLocalizedString(isActive ? "Disable" : "Enable"),
                                        LocalizedStrings::getMessageWithFormat("User %@?", {*name}), alertDelegate(),
                                        changeStateTag);
}

void WindowsBridgeDataController::changeUserState() {
    auto controller = host();
    const ParentPtr parent = controller ? controller->parent() : nullptr;
    // Read again instead of being remembered from the question, so the word sent follows the row
    // as it stands when the user confirms.
    auto active = ChainParameters::read(*this, parent, SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "IsActive");
    if (!active) return;
    // The last value is the state wanted, not the present one: a row with "Yes" sends "No".
    MutableArray parameters = ChainParameters(*this, parent)
                                  .column(SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "DN")
                                  .value(Value(active->stringValue() == yes ? no : yes))
                                  .take();
    send("ActiveDirectory", "ChangeUserState", std::move(parameters), [](WindowsBridgeDataController& self, const SingleResponse&) {
        MessageHelper::ShowMessage(LocalizedStrings::UserStateChanged(), false);
        // The refresh has to come first: once this screen is popped it is no longer in the stack,
        // and the screen below could not be found from it.
        self.reloadScreenBelow();
        self.closeScreen();
    });
}

void WindowsBridgeDataController::showUnlockUser() {
    auto controller = host();
    const ParentPtr parent = controller ? controller->parent() : nullptr;
    auto locked = ChainParameters::read(*this, parent, SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "IsLocked");
    if (!locked) return;
    // Just an exact "No" ends here; any other text goes on to the question. The test comes before
    // the name is read, so this message does not depend on the name.
    if (locked->stringValue() == no) {
        MessageHelper::ShowMessage(LocalizedStrings::UserAlreadyUnlocked(), false);
        return;
    }
    auto name = ChainParameters::read(*this, parent, SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "Name");
    if (!name) return;
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::getLocalizedString("Unlock"),
                                        LocalizedStrings::getMessageWithFormat("User %@?", {*name}), alertDelegate(), unlockTag);
}

void WindowsBridgeDataController::unlockUser() {
    auto controller = host();
    MutableArray parameters = ChainParameters(*this, controller ? controller->parent() : nullptr)
                                  .column(SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID, "DN")
                                  .take();
    send("ActiveDirectory", "UnlockUser", std::move(parameters), [](WindowsBridgeDataController& self, const SingleResponse&) {
        MessageHelper::ShowMessage(LocalizedStrings::UserUnlocked(), false);
        // Refresh before close, for the same reason as in changeUserState.
        self.reloadScreenBelow();
        self.closeScreen();
    });
}

// ----- Event logs -----

std::string WindowsBridgeDataController::getDate() {
    // Asking for the text also fills calendarDate_. The default is fixed at the first call and
    // does not move on with the clock, so later reloads keep the same start.
    if (!calendarDate_) calendarDate_ = dateByAddingCalendarUnits(Clock::now(), NSCalendarUnitDay, -1);
    // The bridge parses the text: Gregorian years and ASCII digits whatever the device's
    // calendar and language, the hour of the device's zone.
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale("en_US_POSIX@calendar=gregorian"));
    formatter.setTimeZone(NSTimeZone::defaultTimeZone());
    // Case matters: MM is the month, mm the minutes, and HH the hour from 0 to 23, so seven
    // minutes past two in the afternoon ends in "14:07".
    formatter.setDateFormat("yyyy/MM/dd HH:mm");
    return formatter.stringFromDate(*calendarDate_);
}

Value WindowsBridgeDataController::eventlogParameters() {
    auto controller = host();
    // The title is sent to the bridge as a parameter, so on these screens it is data as well as a
    // label, and rewording it changes the request.
    const std::string title = controller && controller->screen() ? controller->screen()->title : std::string();
    return Value(Array{Value(title), Value(getDate())});
}

void WindowsBridgeDataController::calendarTouched(const Value& sender) {
    // Called for its side effect: it makes sure calendarDate_ is set, which the dereference below
    // relies on.
    getDate();
    // One reading of the clock serves both buttons, so "Yesterday" is counted back from the same
    // moment as "Today".
    const Date now = Clock::now();
    // Kept in a member so the picker lives on after this method returns, while its target is weak.
    // The selector text has to match the entry in classActions.
    actionSheetDatePicker_ = SheetDatePicker::initWithTitle(std::string(), UIDatePickerMode::Date, *calendarDate_,
                                                            std::weak_ptr<Object>(shared_from_this()),
                                                            "dateWasSelected:element:", sender);
    actionSheetDatePicker_->addCustomButtonWithTitle(LocalizedStrings::getLocalizedString("Today"), Value(now));
    actionSheetDatePicker_->addCustomButtonWithTitle(LocalizedStrings::getLocalizedString("Yesterday"),
                                                     Value(dateByAddingCalendarUnits(now, NSCalendarUnitDay, -1)));
    actionSheetDatePicker_->setHideCancel(true);
    actionSheetDatePicker_->showSheetPicker();
}

void WindowsBridgeDataController::dateWasSelected(const Value& dateAndOrigin) {
    // Element 0 is the date; element 1, the control the sheet was opened from, is not used.
    const Value& date = dateAndOrigin[0];
    // Without a date the earlier one stays and the list is not reloaded.
    if (!date.isDate()) return;
    // Set before the reload, because the event-log parameters are built from this field.
    calendarDate_ = date.asDate();
    reloadList();
}
