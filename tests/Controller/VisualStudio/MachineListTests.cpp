// The saved Visual Studio machines: what a save refuses, and a tap that logs on at the
// machine's own bridge and opens the workspace, whose calls then go to that machine.

#include <gtest/gtest.h>

#include "Controller/VisualStudio/VisualStudioDataController.h"
#include "Controller/VisualStudio/VisualStudioDetailViewController.h"
#include "foundation/CryptoHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/ui/UIAlertView.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"

namespace {

using Strings = std::vector<std::string>;

// Stores a machine with SSL off and its password encrypted, the form in which the detail form
// keeps it too. The port matters only to a test that connects: the tap test passes the port of a
// running FakeBridge, the validation test a fixed number. A failed save marks the test as failed
// but still returns the machine.
ServerPtr savedMachine(const std::string& name, int port) {
    ServerPtr server = Server::Add();
    server->setType(VisualStudioDataController::serverType);
    server->setName(name);
    server->setServer("127.0.0.1");
    server->setPort(port);
    server->setSsl(false);
    server->setUser("developer");
    server->setPassword(*CryptoHelper::encrypt("vs-s3cret!"));
    EXPECT_TRUE(server->Save());
    return server;
}

// Adds no state to WorkspaceTest; each test creates the machines it needs.
class MachineListTest : public WorkspaceTest {};

TEST_F(MachineListTest, ASaveNamesEveryFaultInOrder) {
    // This machine is the one whose name the duplicate cases try to take.
    savedMachine("Build box", 12300);
    struct Case {
        const char* name;
        // Applied to a machine that is otherwise complete, so the expected messages come from this
        // change alone. The lists are compared as vectors, which makes the order name, server,
        // user, password, port part of the rule.
        std::function<void(Server&)> change;
        Strings messages;
    };
    const std::vector<Case> cases = {
        {"only the default port", [](Server& s) { s.setName(""); s.setServer(""); s.setUser(""); s.setPassword(""); },
         {"Name is invalid.", "Server is invalid.", "User is invalid.", "Password is invalid."}},
        {"and no port",
         [](Server& s) {
             // Missing values must give the same messages as the empty strings in the case before;
             // the port message is added because the port is cleared here too.
             s.setName(std::nullopt);
             s.setServer(std::nullopt);
             s.setUser(std::nullopt);
             s.setPassword(std::nullopt);
             s.setPort(std::nullopt);
         },
         {"Name is invalid.", "Server is invalid.", "User is invalid.", "Password is invalid.", "Port is invalid."}},
        {"port 0", [](Server& s) { s.setPort(0); }, {"Port is invalid."}},
        {"port 65536", [](Server& s) { s.setPort(65536); }, {"Port is invalid."}},
        {"another machine's name", [](Server& s) { s.setName("Build box"); }, {"Duplicate Server."}},
        {"the name in other letters", [](Server& s) { s.setName("build BOX"); }, {}},
        {"complete", [](Server&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerPtr machine = Server::Add();
        machine->setType(VisualStudioDataController::serverType);
        machine->setName("Laptop");
        machine->setServer("10.1.1.5");
        machine->setPort(12300);
        machine->setUser("developer");
        // Plain text is enough here: validation accepts it, so it does not require a password that
        // can be decrypted.
        machine->setPassword("stored");
        c.change(*machine);
        EXPECT_EQ(VisualStudioDataController::validationMessages(*machine), c.messages);
        // Removed before the next case, so that no earlier "Laptop" is left when names are
        // compared for duplicates.
        Server::Delete(machine);
    }
    // A machine edited under its own name is no duplicate of itself.
    ServerPtr itself = Server::GetServer(VisualStudioDataController::serverType).at(0);
    EXPECT_EQ(VisualStudioDataController::validationMessages(*itself), Strings{});
}

TEST_F(MachineListTest, ATapLogsOnAtTheMachineAndTheWorkspaceCallsGoThere) {
    // A second bridge beside the fixture's own: each keeps its own requests, which is how the test
    // tells where a call went.
    FakeBridge machine;
    savedMachine("Build box", machine.port());
    UIDriver driver;
    auto list = std::make_shared<TestGrid>();
    list->setScreen(delegate()->GetScreen("SCREEN_VISUALSTUDIO_SERVER", nullptr));
    navigation = std::make_shared<UINavigationController>(list);
    driver.setRoot(navigation);
    settle(driver);
    auto data = list->data<VisualStudioDataController>();
    ASSERT_TRUE(data);
    data->loadData(nullptr);
    ASSERT_EQ(data->count(), 1u);
    EXPECT_EQ(data->getMenuGridData(0)->Menu, "Build box");
    // The columns are name, server, port, user and SSL; the port stays a number, while SSL is
    // shown as a word.
    EXPECT_EQ(data->columnValues(0), (Array{Value("Build box"), Value("127.0.0.1"), Value(machine.port()), Value("developer"), Value("No")}));

    list->setSelectedRow(0);
    data->tapOnDisclosure(0);
    settle(driver);
    // Without SSL the session token would travel in clear: asked first.
    ASSERT_NE(driver.alert(), nullptr);
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    // The workspace replaces the list on top of the stack only once the logon has been answered,
    // so the test waits for the change before it casts the top controller.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != list; }));
    settle(driver);
    workspace = std::dynamic_pointer_cast<VisualStudioViewController>(navigation->topViewController());
    ASSERT_TRUE(workspace);
    std::vector<std::string> methods;
    for (const auto& request : machine.requests()) methods.push_back(request.json["Method"].stringValue());
    // Exactly these two requests, in this order, come before the workspace opens; the count of 3
    // awaited further down builds on that.
    EXPECT_EQ(methods, (Strings{"InitBridgeServer", "GetToken"}));
    // The logon also switches the bridge address held by the application delegate to this machine.
    EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), machine.bridgeURL());

    // The workspace's first call reaches the machine, not the saved bridge.
    const std::size_t atSavedBridge = bridge.requestCount();
    // Only the name and the full path are filled in, as for a file picked on the machine.
    auto file = std::make_shared<FileInfo>();
    file->setName("Harbour.sln");
    file->setFullName(solutionPath);
    workspace->solutionCommands().openSolution(file);
    settle(driver);
    ASSERT_TRUE(runUntil([&] { return machine.requestCount() == 3; }));
    EXPECT_EQ(machine.requests()[2].json["Method"], Value("OpenSolution"));
    // Compared with the count taken just before the call, since the saved bridge may have had
    // requests earlier.
    EXPECT_EQ(bridge.requestCount(), atSavedBridge);
}

TEST_F(MachineListTest, TheFormEncryptsATypedPasswordOnceAndFillsAMissingPort) {
    UIDriver driver;
    auto list = std::make_shared<TestGrid>();
    list->setScreen(delegate()->GetScreen("SCREEN_VISUALSTUDIO_SERVER", nullptr));
    list->view();
    ServerPtr machine = Server::Add();
    auto form = std::make_shared<VisualStudioDetailViewController>();
    form->setCallingViewController(list);
    form->setCurrentRow(Value(machine));
    // The port is left out on purpose: the first save must then fill in defaultPort.
    const Value typed = Value::dictionary(
        {{"name", Value("Laptop")}, {"server", Value("10.1.1.5")}, {"user", Value("developer")}, {"password", Value("vs-s3cret!")}});
    EXPECT_EQ(form->Save(typed), std::optional<bool>(true));
    EXPECT_EQ(machine->port(), VisualStudioDataController::defaultPort);
    EXPECT_EQ(machine->type(), VisualStudioDataController::serverType);
    ASSERT_TRUE(machine->password());
    // Kept as a copy, to be typed back into the form and compared after the second save.
    const std::string stored = *machine->password();
    EXPECT_EQ(CryptoHelper::decrypt(stored), std::optional<std::string>("vs-s3cret!"));

    // Saved again with the field as it shows the stored text: not encrypted a second time.
    Dictionary again = typed.asDictionary();
    // The field now equals the stored text, which the form must take as unchanged. Encrypting it
    // again would make a single decrypt return the old stored text instead of the password.
    again.set("password", Value(stored));
    // A port that is given replaces the default filled in by the first save.
    again.set("port", Value(12400));
    EXPECT_EQ(form->Save(Value(again)), std::optional<bool>(true));
    EXPECT_EQ(machine->password(), stored);
    EXPECT_EQ(machine->port(), 12400);
}

}  // namespace
