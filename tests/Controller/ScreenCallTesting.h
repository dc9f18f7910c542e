#pragma once

// Screens of every module calling the bridge as a person makes them call it: the application's
// own screens through its registry, against the fake bridge, with the test clock running
// animations and delays out at once. The screen on top of the navigation is the visible one.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CryptoHelper.h"
#include "foundation/StelvaneAppDelegate.h"
#include "foundation/Util.h"
#include "platform/dispatch/TestClock.h"
#include "tests/Controller/DatabaseScreenTesting.h"

class ScreenCallTest : public DatabaseScreenTest {
public:
    // What the tables of calls reach of the fixture.
    using DatabaseScreenTest::delegate;
    using DatabaseScreenTest::navigation;

    void SetUp() override {
        DatabaseScreenTest::SetUp();
        delegate()->setVisibleViewControllerSource([this]() -> UIViewControllerPtr {
            return navigation ? navigation->visibleViewController() : nullptr;
        });
        clock_.emplace();
    }
    void TearDown() override {
        clock_.reset();
        delegate()->setVisibleViewControllerSource(nullptr);
        if (auto application = std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())) application->setAsyncQueryViewController(nullptr);
        DatabaseScreenTest::TearDown();
    }

    // ----- Showing the screens -----

    // A stored server of the module's type named "Failing".
    static void savedServer(std::int64_t type, const std::function<void(Server&)>& fill) {
        ServerPtr server = Server::Add();
        Util::initObjectWithEmptyString(*server);
        server->setName("Failing");
        server->setType(type);
        server->setPassword(CryptoHelper::encrypt("s3cret!"));
        fill(*server);
        EXPECT_TRUE(server->Save());
    }
    // The list of saved servers (or bridges), shown at the root.
    BaseViewController* savedList(UIDriver& driver, const std::string& screenId) {
        auto grid = showGrid(driver, screenId, nullptr);
        EXPECT_TRUE(runUntil([&] { return grid->dataController()->count() > 0; })) << screenId;
        driver.settle();
        return grid.get();
    }
    // The grid at the end of a chain from the module's saved servers, one row selected on each.
    BaseViewController* chain(UIDriver& driver, const std::string& savedServersId,
                              const std::vector<std::pair<std::string, Cells>>& steps) {
        ParentPtr node = savedServers(savedServersId);
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) node = selected(steps[i].first, steps[i].second, node);
        return showList(driver, steps.back().first, steps.back().second, node).get();
    }
    BaseViewController* top() const { return dynamic_cast<BaseViewController*>(topScreen()); }

    // ----- Making the calls -----

    void tapRow(UIDriver& driver, const std::string& text) {
        EXPECT_TRUE(driver.runScript("tap view 2000 in text \"" + text + "\""));
    }
    // The toolbar button, then "Ok" on the question it asks when `asks`.
    void press(UIDriver& driver, std::uint32_t button, bool asks) {
        ASSERT_TRUE(driver.tapTagPath(std::to_string(button)));
        if (!asks) return;
        driver.settle();
        ASSERT_TRUE(driver.alert()) << "no question for button " << button;
        ASSERT_TRUE(driver.pressAlertButton("Ok"));
    }
    // Runs the test clock and the main loop until nothing is left to do.
    void settle(UIDriver& driver) {
        for (int i = 0; i < 3; ++i) {
            clock_->advance(1);
            driver.settle();
        }
    }

    // ----- Reading what happened -----

    // The methods the fake bridge was sent from the request of that place on.
    std::vector<std::string> methodsFrom(std::size_t first) const {
        std::vector<std::string> methods;
        const auto sent = bridge.requests();
        for (std::size_t i = first; i < sent.size(); ++i) methods.push_back(sent[i].json["Method"].stringValue());
        return methods;
    }
    // No screen on the stack is waiting for a call.
    bool noneBusy() const {
        if (!navigation) return true;
        for (const UIViewControllerPtr& shown : navigation->viewControllers())
            if (auto screen = std::dynamic_pointer_cast<BaseViewController>(shown); screen && screen->hudCount() > 0) return false;
        return true;
    }

private:
    std::optional<TestClock> clock_;
};
