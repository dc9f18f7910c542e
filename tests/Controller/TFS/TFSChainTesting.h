#pragma once

// The TFS lists under a logged-on server: the collections list first, and the walks to the
// project's lists a person takes most. Replies that differ from the fixtures' are made from a
// column list and rows of texts.

#include <string>
#include <vector>

#include "platform/ui/UIDevice.h"
#include "tests/Controller/ModuleChainTesting.h"

inline constexpr const char* kCollectionId = "8c1f4d2e-5a7b-4c3d-9e6f-0a1b2c3d4e5f";

inline std::string tfsType(const std::string& service) { return "Dornvale.Bridge.TFS." + service + ", Dornvale.Bridge.TFS"; }

class TFSChainTest : public ModuleChainTest {
protected:
    void SetUp() override {
        ModuleChainTest::SetUp();
        // As the application reports it: the screen on top is the visible one.
        delegate()->setVisibleViewControllerSource([this]() -> UIViewControllerPtr {
            return navigation ? navigation->visibleViewController() : nullptr;
        });
    }
    // A test that turned the phone leaves it upright.
    void TearDown() override {
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        ModuleChainTest::TearDown();
    }
    ChainGridPtr collections(UIDriver& driver) {
        return showFirst(driver, "SCREEN_TFS_COLLECTION_ID", serversNode("SCREEN_TFS_SERVER", "Harbour TFS"));
    }
    // The project "Harbour" menu of the first collection.
    ChainGridPtr project(UIDriver& driver) { return walk(driver, collections(driver), {"0", "Projects", "0"}); }

    // A one-table list reply: the columns, then each row's values in column order ("" leaves the
    // cell out of the row).
    static std::string listReply(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
        std::string json = R"({"Success": true, "Message": null, "Tables": [{"Name": "T", "CurrentPage": 1, "TotalPages": 1, "Columns": [)";
        for (std::size_t i = 0; i < columns.size(); ++i)
            json += (i ? "," : "") + std::string(R"({"Name": ")") + columns[i] + R"(", "Header": ")" + columns[i] +
                    R"(", "Type": "String", "Length": 20, "Order": )" + std::to_string(i + 1) + R"(, "Hide": "N"})";
        json += R"(], "Rows": [)";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            json += (r ? "," : "") + std::string(R"({"Order": )") + std::to_string(r + 1) + R"(, "Columns": [)";
            bool first = true;
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (rows[r][c].empty()) continue;
                json += (first ? "" : ",") + std::string(R"({"Column": )") + std::to_string(c + 1) + R"(, "Value": ")" +
                        rows[r][c] + "\"}";
                first = false;
            }
            json += "]}";
        }
        return json + "]}]}";
    }
    static void turn(UIDriver& driver, bool sideways) {
        UIDevice::currentDevice().setOrientation(sideways ? UIInterfaceOrientation::LandscapeRight : UIInterfaceOrientation::Portrait);
        driver.settle();
    }
    // With something typed, the phone held as `typedSideways` says: the line being typed in
    // sight, then again after a turn (snapped), after typing `more` and after turning back.
    static void expectTypingInSightThroughTurns(UIDriver& driver, bool typedSideways, const std::string& more, const std::string& snap) {
        {
            SCOPED_TRACE(typedSideways ? "typed sideways" : "typed upright");
            driver.expectTypingInSight();
        }
        turn(driver, !typedSideways);
        {
            SCOPED_TRACE(typedSideways ? "turned upright" : "turned sideways");
            driver.expectTypingInSight();
        }
        driver.snap(snap);
        ASSERT_TRUE(driver.type(more));
        {
            SCOPED_TRACE("typed after the turn");
            driver.expectTypingInSight();
        }
        turn(driver, typedSideways);
        SCOPED_TRACE("turned back");
        driver.expectTypingInSight();
    }
    // Every later call of the method gets that reply.
    void answer(const std::string& service, const std::string& method, const std::string& body) {
        bridge.setOverrideFor(tfsType(service), method, {.body = body});
    }
};
