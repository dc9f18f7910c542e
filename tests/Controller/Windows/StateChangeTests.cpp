// Starting, stopping, pausing, restarting and suspending what a Windows machine runs: the
// confirmation names the button's word, "Ok" sends the selected row's key with the list's own
// word for the button, and a row the bridge left the key out of sends nothing.

#include <gtest/gtest.h>

#include "Controller/Windows/WindowsBridgeDataController.h"
#include "tests/Controller/ModuleChainTesting.h"

namespace {

// Drives the Windows lists along the whole path of a state change: walk from the home menu to a
// list, select a row, press a button, answer the question, then compare the request the test
// bridge got with the message shown. The bridge's requests and the recorded messages are shared by
// the steps of a test, so they are cleared between cases. A list's reload count is taken before
// the press, because its growth is what shows that the list was fetched again.
class StateChanges : public ModuleChainTest {
protected:
    // The machine's home menu under its saved-server node.
    ChainGridPtr home(UIDriver& driver) { return showFirst(driver, "SCREEN_WIN_HOME_ID", serversNode("SCREEN_WINOWS_SERVER", "BUILD01")); }
};

TEST_F(StateChanges, OkSendsTheSelectedKeyWithTheListsWordForTheButton) {
    struct Case {
        std::vector<std::string> path;  // tiles from the machine's home menu
        const char* button;
        const char* question;
        const char* type;
        const char* method;
        Array parameters;
        const char* done;
    };
    // The class is addressed by its full name, a comma and the library: windows("Sites") gives
    // "Dornvale.Bridge.Windows.Sites, Dornvale.Bridge.Windows".
    const auto windows = [](const char* service) { return std::string("Dornvale.Bridge.Windows.") + service + ", Dornvale.Bridge.Windows"; };
    // The question and the sent word are separate columns because they can differ: stopping a
    // virtual machine asks with "Stop" and sends "ShutDown". The key is the first value sent, for
    // ESX the guest's .vmx path.
    const std::vector<Case> cases = {
        {{"Services"}, "stop:", "Stop the Service?", "Services", "ChangeServiceStatus", texts({"W3SVC", "Stop"}),
         "Operation Completed Successfully."},
        {{"Services"}, "pause:", "Pause the Service?", "Services", "ChangeServiceStatus", texts({"W3SVC", "Pause"}),
         "Operation Completed Successfully."},
        {{"IIS", "Sites"}, "restart:", "Restart the Site?", "Sites", "ChangeStatus", texts({"Default Web Site", "Restart"}),
         "Operation Completed Successfully."},
        {{"IIS", "Application Pools"}, "restart:", "Recycle the Application Pool?", "ApplicationPools", "ChangeStatus",
         texts({"DefaultAppPool", "Recycle"}), "Operation Completed Successfully."},
        {{"Active Directory", "Computer"}, "stop:", "Stop the Computer?", "Computer", "ChangeMachineState",
         texts({"BUILD01", "Stop"}), "Machine state changed."},
        // The virtual machines ask with the service's word and send their own.
        {{"HyperVisor"}, "stop:", "Stop the Computer?", "HyperVisor", "ChangeVirtualMachineState", texts({"web-test", "ShutDown"}),
         "Machine state changed."},
        {{"HyperVisor"}, "suspend:", "Suspend the Computer?", "HyperVisor", "ChangeVirtualMachineState",
         texts({"web-test", "Suspended"}), "Machine state changed."},
        {{"ESX"}, "stop:", "Stop the Computer?", "VmxHost", "ChangeGuestState",
         texts({"[datastore1] db-replica/db-replica.vmx", "Disabled"}), "Machine state changed."},
        {{"ESX"}, "start:", "Start the Computer?", "VmxHost", "ChangeGuestState",
         texts({"[datastore1] db-replica/db-replica.vmx", "Enabled"}), "Machine state changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back() + " " + c.button);
        UIDriver driver("ipad");
        // Requests and messages outlive an iteration; uncleared, the waits below could be met by
        // the previous case's call or message.
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        ChainGridPtr list = walk(driver, home(driver), c.path);
        ASSERT_TRUE(list);
        list->selected = 0;
        const int reloads = list->reloads;
        press(list, c.button);
        UIAlertView* confirmation = shownAlert(driver);
        ASSERT_TRUE(confirmation);
        EXPECT_EQ(confirmation->title(), "Confirmation");
        EXPECT_EQ(confirmation->message(), c.question);
        EXPECT_EQ(confirmation->buttonTitleAtIndex(0), "Cancel");
        ASSERT_TRUE(driver.pressAlertButton("Ok"));
        ASSERT_TRUE(waitForCall(c.method));
        const Value body = sent(c.method).back();
        // The type is checked beside the method because ChangeStatus exists on both Sites and
        // ApplicationPools, so the method's name alone would not tell a site from a pool.
        EXPECT_EQ(body["Type"].stringValue(), windows(c.type));
        // The token travels in front of the arguments in the raw body; parametersOf gives the
        // arguments without it.
        EXPECT_EQ(body["Parameters"][0].stringValue(), kAppToken);
        EXPECT_EQ(parametersOf(c.method), c.parameters);
        // waitForCall ends once the request is in; the message follows the reply and needs its own
        // wait.
        ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("Information: ") + c.done});
        EXPECT_TRUE(runUntil([&] { return list->reloads > reloads; })) << "the list reloads";
        // The result message is still up and could be taken for the next case's confirmation.
        UIAlertView::discardAll();
    }
}

TEST_F(StateChanges, NothingIsAskedWithoutARowAndNothingSentOnCancel) {
    UIDriver driver("ipad");
    ChainGridPtr services = walk(driver, home(driver), {"Services"});
    ASSERT_TRUE(services);
    press(services, "stop:");
    EXPECT_EQ(shownAlert(driver), nullptr) << "no row selected";

    services->selected = 0;
    press(services, "stop:");
    ASSERT_TRUE(shownAlert(driver));
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    // Gives a request started by Cancel time to show up; the checks for nothing could otherwise
    // pass too early.
    driver.settle();
    EXPECT_TRUE(sent("ChangeServiceStatus").empty());
    EXPECT_TRUE(alerts().empty());
}

// Rows are sparse: an ESX guest whose row has no "Path" would send the word where the bridge
// reads the path.
TEST_F(StateChanges, ARowWithoutItsKeyColumnSendsNothingAndSaysWhichColumn) {
    // The table declares column 2, "Path", but the row carries a value for column 1 alone.
    const std::string noPath = R"({"Success": true, "Message": null, "Tables": [{"Name": "Guests", "CurrentPage": 1, "TotalPages": 1,
        "Columns": [{"Name": "Guest", "Header": "Guest", "Type": "String", "Length": 10, "Order": 1, "Hide": "N"},
                    {"Name": "Path", "Header": "Path", "Type": "String", "Length": 40, "Order": 2, "Hide": "N"}],
        "Rows": [{"Order": 1, "Columns": [{"Column": 1, "Value": "db-replica"}]}]}]})";
    bridge.setOverrideFor("Dornvale.Bridge.Windows.VmxHost, Dornvale.Bridge.Windows", "GetVirtualMachines", {.body = noPath});
    UIDriver driver("ipad");
    ChainGridPtr esx = walk(driver, home(driver), {"ESX"});
    ASSERT_TRUE(esx);
    // The absent value is drawn as "-", so there is a row to select and the error below comes from
    // the missing key, not from an empty list.
    ASSERT_EQ(esx->lines(), std::vector<std::string>{"db-replica    -"});
    esx->selected = 0;
    press(esx, "stop:");
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: The selected row has no \"Path\"."});
    EXPECT_TRUE(sent("ChangeGuestState").empty());
}

TEST_F(StateChanges, AFailedChangeShowsTheBridgesMessageAndLeavesTheListAsItWas) {
    // The reply itself arrives whole; the failure is the Success flag in its body.
    bridge.setOverrideFor("Dornvale.Bridge.Windows.Services, Dornvale.Bridge.Windows", "ChangeServiceStatus",
                          {.body = R"({"Success": false, "Message": "Access is denied.", "Rows": []})"});
    UIDriver driver("ipad");
    ChainGridPtr services = walk(driver, home(driver), {"Services"});
    ASSERT_TRUE(services);
    services->selected = 0;
    const int reloads = services->reloads;
    press(services, "start:");
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    // A reload could come after the message, so the count is compared once pending work has run.
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: Access is denied."});
    EXPECT_EQ(services->reloads, reloads);
}

}  // namespace
