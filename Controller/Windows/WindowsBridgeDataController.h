#pragma once

// The data controller of every list of a Windows machine and of a directory user's menu. On
// top of the framework's paging, search and detail it carries the machine's actions:
// - start, stop, pause, restart and suspend of services, sites, application pools, computers
//   and virtual machines, each after a confirmation tagged with the pressed button;
// - removing directory users and group memberships, adding a user to a group, creating a
//   user (its form), and the user menu's password, enable/disable and unlock actions;
// - the since-date of the event-log lists, picked with a date sheet.
// Every call carries the per-server token first and the list's screen as delegate. A value an
// action reads from a row the bridge left it out of stops the action (ChainParameters).
//
// Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Controller/Windows/WindowsUser.h"
#include "screens/TableDataController.h"
#include "toolkit/SheetDatePicker.h"

class WindowsBridgeDataController;
using WindowsBridgeDataControllerPtr = std::shared_ptr<WindowsBridgeDataController>;

class WindowsBridgeDataController : public TableDataController {
public:
    // Alert tags besides the pressed buttons' ids.
    static constexpr std::int64_t newPasswordTag = 61;
    static constexpr std::int64_t changeStateTag = 62;
    static constexpr std::int64_t unlockTag = 63;
    static constexpr std::int64_t retypePasswordTag = 64;

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "WindowsBridgeDataController"; }

    // ----- State changes -----

    // The toolbar methods of the lists: a confirmation of the pressed button's word for the
    // selected row; nothing without a selected row or a word.
    void showServiceAction(const Value& sender);
    void showSiteAction(const Value& sender);
    void showApplicationPoolAction(const Value& sender);
    void showComputerAction(const Value& sender);
    // The words sent for a button: services, sites and computers; application pools.
    static std::optional<std::string> getServiceAction(std::int64_t tag);
    static std::optional<std::string> getApplicationPoolAction(std::int64_t tag);

    // ----- Users and groups -----

    // Users: the new-user form. MemberOf: the group list to add the user to.
    void addRow() override;
    // Users: removeUser; MemberOf: removeGroup. Answers false: the reply reloads the list.
    bool deleteRow() override;
    void removeUser();
    void removeGroup();
    // The tapped group of the group list becomes one of the user's groups.
    void saveGroup();
    // Checks the form's user and creates it; the form closes when the bridge created it.
    void saveUser(const WindowsUserPtr& user, const std::shared_ptr<DetailForm>& sender);

    // The user menu's actions.
    void setUserPassword();
    // retype false: the new password; true: the same again.
    void promptPassword(bool retype);
    void showEanbleDisableUser();
    void showUnlockUser();
    // The first password typed while the second prompt is open; unset otherwise.
    const std::optional<std::string>& password() const { return password_; }

    // ----- Event logs -----

    void calendarTouched(const Value& sender);
    // (date, origin) from the date sheet: the list reloads from that date.
    void dateWasSelected(const Value& dateAndOrigin);
    // The since-date as the bridge reads it: "yyyy/MM/dd HH:mm" in Gregorian years and ASCII
    // digits, in the device's time zone; a day before now until one is picked.
    std::string getDate();
    // [the list's title ("Application", "System", "Security"), the since-date].
    Value eventlogParameters();
    const std::optional<Date>& calendarDate() const { return calendarDate_; }
    const SheetDatePickerPtr& actionSheetDatePicker() const { return actionSheetDatePicker_; }

    // ----- Framework -----

    // A tap on a row keeps no row in action.
    void tapOnItem(std::uint64_t row) override {}
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;

private:
    struct StateChange;
    static const StateChange* stateChangeOf(const std::string& screenId);

    std::string screenId() const;
    std::shared_ptr<WindowsBridgeDataController> strongSelf();
    std::weak_ptr<UIAlertViewDelegate> alertDelegate();
    bool hasSelectedRow() const;
    void confirmStateChange(const std::string& question, const std::optional<std::string>& word);
    void changeState(const StateChange& change, std::int64_t tag);
    // The framework's toolbar method of the list for the start, stop, pause, restart and
    // suspend buttons.
    void toolbarAction(const Value& sender);
    // Sends the call with the list's screen as delegate; the block runs on Success.
    void send(const std::string& service, const std::string& method, MutableArray parameters,
              std::function<void(WindowsBridgeDataController&, const SingleResponse&)> onSuccess);
    void changeUserPassword(UIAlertView& alertView);
    void changeUserState();
    void unlockUser();
    // The list reloads; the screen under this one reloads.
    void reloadList();
    void reloadScreenBelow();
    void closeScreen();

    // The first password typed, kept for the retyped one and forgotten after it.
    std::optional<std::string> password_;
    SheetDatePickerPtr actionSheetDatePicker_;
    std::optional<Date> calendarDate_;
};
