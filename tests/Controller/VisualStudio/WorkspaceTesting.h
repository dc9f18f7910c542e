#pragma once

// The Visual Studio workspace as a person meets it, against the fake bridge: the module's
// screen records and classes installed, the workspace first on a navigation stack, a solution
// opened, and what the machine was sent read back from the fake bridge.

#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Controller/VisualStudio/SourceContentViewController.h"
#include "Controller/VisualStudio/VisualStudioClasses.h"
#include "Controller/VisualStudio/VisualStudioExplorerDataController.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "platform/dispatch/TestClock.h"
#include "screens/ScreenClasses.h"
#include "screens/ScreenFactory.h"
#include "tests/screens/ScreenTesting.h"
#include "tests/support/RunLoopTesting.h"

// A port nobody listens on now.
inline std::uint16_t unusedPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

class WorkspaceTest : public BridgeScreenTest {
protected:
    static constexpr const char* solutionPath = "C:\\src\\Harbour\\Harbour.sln";

    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerScreenClasses();
        registerVisualStudioClasses();
        auto factory = std::make_shared<ScreenFactory>();
        factory->setModuleFactory(APP_VISUALSTUDIO, &VisualStudioScreenFactory::GetScreen);
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(factory);
        registerScreenScenes(*UIStoryboard::mainStoryboard());
        registerVisualStudioScenes(*UIStoryboard::mainStoryboard());
        clock_.emplace();
    }
    void TearDown() override {
        workspace.reset();
        clock_.reset();
        BridgeScreenTest::TearDown();
    }

    // The workspace on screen, no solution open.
    void showWorkspace(UIDriver& driver) {
        workspace = std::make_shared<VisualStudioViewController>();
        workspace->setScreen(VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_HOME", nullptr));
        navigation = std::make_shared<UINavigationController>(workspace);
        driver.setRoot(navigation);
        settle(driver);
    }

    // Turns the run loop and the test clock until nothing is left to do.
    void settle(UIDriver& driver) {
        for (int i = 0; i < 5; ++i) {
            clock_->advance(1);
            driver.settle();
        }
    }

    // Opens the solution as the file browser's answer does; its explorer's root level loaded.
    void openSolution(UIDriver& driver) {
        auto file = std::make_shared<FileInfo>();
        file->setName("Harbour.sln");
        file->setFullName(solutionPath);
        workspace->solutionCommands().openSolution(file);
        settle(driver);
        ASSERT_TRUE(workspace->currentExplorer());
        ASSERT_TRUE(runUntil([&] { return rowCount() > 0; })) << "the explorer's root never loaded";
    }

    std::uint64_t rowCount() const {
        auto level = workspace->currentExplorer();
        return level && level->dataController() ? level->dataController()->count() : 0;
    }
    Value row(std::uint64_t index) const { return workspace->currentExplorer()->dataController()->getRowData(index); }

    // The project's level, pushed as a tap on its disclosure does.
    void openProject(UIDriver& driver) {
        if (!workspace->explorerVisible()) workspace->showExplorer(nullptr);
        auto level = workspace->currentExplorer();
        level->setSelectedRow(0);
        level->dataController()->tapOnDisclosure(0);
        settle(driver);
        ASSERT_NE(workspace->currentExplorer(), level);
        ASSERT_TRUE(runUntil([&] { return rowCount() > 0; })) << "the project's level never loaded";
    }

    // The workspace on screen with the project's first file open in the one source tab.
    void openFirstFile(UIDriver& driver) {
        showWorkspace(driver);
        openSolution(driver);
        openProject(driver);
        workspace->openFile(row(0));
        ASSERT_TRUE(waitForCall(driver, "DownloadFileContent"));
        ASSERT_EQ(sourcePages().size(), 1u);
    }

    // The bodies of the calls of that method the fake bridge was sent, in order.
    std::vector<Value> calls(const std::string& method) const {
        std::vector<Value> found;
        for (const FakeBridge::RecordedRequest& request : bridge.requests())
            if (request.json["Method"] == Value(method)) found.push_back(request.json);
        return found;
    }
    // The parameters of a call after the per-server token.
    static std::vector<std::string> parametersOf(const Value& call) {
        std::vector<std::string> texts;
        const Value& parameters = call["Parameters"];
        for (std::size_t i = 1; i < parameters.count(); ++i) texts.push_back(parameters[i].stringValue());
        return texts;
    }
    // Waits for the nth call of the method and the screen's handling of its reply.
    bool waitForCall(UIDriver& driver, const std::string& method, std::size_t count = 1) {
        // The screen's busy count falls back to 0 once the reply was handled.
        const bool arrived = runUntil([&] { return calls(method).size() >= count && workspace->hudCount() == 0; });
        settle(driver);
        return arrived;
    }

    std::vector<SourceContentViewControllerPtr> sourcePages() const { return workspace->sourcePages(); }

    std::shared_ptr<VisualStudioViewController> workspace;
    std::optional<TestClock> clock_;
};
