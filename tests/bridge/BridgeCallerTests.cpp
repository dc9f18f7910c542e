/*
 * Drives BridgeCaller against a FakeBridge listening on the loopback address, comparing the
 * requests it recorded with the replies, alerts and screen notices that come back. Outcomes are
 * delivered on the main queue, so a test makes its call and then turns the main loop with runUntil
 * until a counter or a response pointer changes; synchronous calls are therefore made from a
 * global queue while the main thread keeps turning. The endpoints, tokens and recorded alerts are
 * shared static state: a test points the caller at its own bridge, sets the tokens it needs and
 * clears the recorder between the cases of a table. Refusals are checked from both sides, by what
 * the caller is told and by a request count that must not grow.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/BridgeCaller.h"
#include "bridge/RequestTable.h"
#include "foundation/CryptoHelper.h"
#include "foundation/Server.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSURLError.h"
#include "tests/bridge/BridgeTesting.h"
#include "tests/support/Python.h"

namespace {

using Override = FakeBridge::Override;

// Written in the "class, assembly" form of .NET type names. The caller copies the string unchanged
// into the body's Type key, and the Python check of the matrix body compares it literally, so the
// two must be changed together.
constexpr const char* mysqlTables = "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql";
constexpr const char* mysqlLogOn = "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql";
constexpr const char* postgresLogOn = "Dornvale.Bridge.PostgreSql.Connection, Dornvale.Bridge.PostgreSql";
// Has to equal the token the fake bridge hands out for an accepted log-on: the log-on test
// compares BridgeCaller::Token() with it after a reply that no override replaced.
constexpr const char* sessionToken = "4c1f7e0a-9d55-4d8e-8a43-2f0b1c6e9a11";

// Builds a new list for each call. A call that puts in a token changes the list it was given, so a
// list shared between calls would gather another token each time.
MutableArray list(std::initializer_list<Value> items) { return std::make_shared<Array>(items); }

TEST_F(BridgeCallerTest, ASavedBridgeGivesBothEndpointsAndTheTimeOut) {
    struct Case {
        bool ssl;
        std::string server;
        std::int64_t port;
        std::string single, matrix;
    };
    for (const Case& c : std::vector<Case>{
             {true, "10.0.0.5", 8080, "https://10.0.0.5:8080/api/Bridge", "https://10.0.0.5:8080/api/BridgeMatrix"},
             {false, "bridge.local", 12345, "http://bridge.local:12345/api/Bridge", "http://bridge.local:12345/api/BridgeMatrix"},
         }) {
        auto record = bridgeRecord(c.server, c.port, c.ssl);
        record->setTimeout(42);
        BridgeCaller::setBridgeUrl(record);
        EXPECT_EQ(BridgeCaller::UrlBridge(), c.single);
        EXPECT_EQ(BridgeCaller::UrlBridgeMatrix(), c.matrix);
        EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), c.single);
        EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridgeMatrix(), c.matrix);
        EXPECT_EQ(BridgeCaller::TimeOut(), 42);
    }
    // A module that pointed the current endpoints elsewhere gets the bridge's back.
    QuorAppDelegate::ApplicationDelegate()->setUrlBridge("http://elsewhere:1/api/Bridge");
    // The table's second record was the last one saved, so the reset brings back
    // bridge.local:12345 and not the address of the first case.
    BridgeCaller::resetBridgeUrl();
    EXPECT_EQ(QuorAppDelegate::ApplicationDelegate()->urlBridge(), "http://bridge.local:12345/api/Bridge");
}

// A token in the reply replaces the stored one and lets the handler run. A refusal, or a
// successful reply whose Rows are empty, leaves the earlier token in place, shows one alert and
// skips the handler.
TEST_F(BridgeCallerTest, LogOnPostsTheCredentialsAndKeepsTheTokenOnlyWhenTheBridgeGivesOne) {
    struct Case {
        const char* name;
        std::string password;
        // With nullopt the fake bridge judges the log-on itself, accepting "secret" and refusing
        // "wrong"; a set override replaces the body it would have sent.
        std::optional<Override> override;
        // Also decides which token is expected afterwards: the new one if the handler ran,
        // otherwise the one held before.
        bool handlerCalled;
        std::string alert;  // "" for none
    };
    const std::vector<Case> cases = {
        {"accepted", "secret", std::nullopt, true, ""},
        {"refused", "wrong", std::nullopt, false, "Invalid user name or password."},
        {"accepted without a token", "secret", Override{.body = R"({"Success":true,"Message":null,"Rows":[]})"}, false,
         "The bridge's log-on reply holds no token."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bridge of its own for each case, so that one recorded request is the right count and
        // requests()[0] belongs to this case.
        FakeBridge bridge;
        bridge.setOverride(c.override);
        // The recorder outlives a case. An alert left over from the one before would end the wait
        // below too early and spoil the count of one.
        MessageHelper::recorder().clear();
        // A token is already held, so that a failed log-on can be seen to keep it rather than
        // clear it.
        BridgeCaller::setToken("T-before");
        int handlerCalls = 0;
        auto screen = std::make_shared<CountingScreen>();
        BridgeCaller::GetToken(bridgeRecord("127.0.0.1", bridge.port(), false, "admin", c.password), screen,
                               [&](const BridgeResponsePtr&) { ++handlerCalls; });
        // Success and failure show themselves differently, so the first wait takes whichever sign
        // comes first; the handler may run on a later turn and gets a wait of its own.
        ASSERT_TRUE(runUntil([&] { return screen->completed > 0 || !alerts().empty(); }));
        if (c.handlerCalled) { ASSERT_TRUE(runUntil([&] { return handlerCalls > 0; })); }
        // Lets anything still under way arrive before the counts are read; a second request or a
        // late handler call would otherwise go unnoticed.
        ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));

        ASSERT_EQ(bridge.requestCount(), 1u);
        const auto sent = bridge.requests()[0];
        EXPECT_EQ(sent.path, "/api/Bridge");
        // The password travels as its MD5 digest, and the list has two items although a token is
        // stored: a log-on must not carry the old session token.
        EXPECT_EQ(sent.json, Value::dictionary({{"Type", "DuzoRiriva.Service.Authentication, DuzoRiriva.Service"},
                                                {"Method", "GetToken"},
                                                {"Parameters", Value::array({"admin", Value(MD5(c.password))})}}));
        EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_FALSE(sent.header("Authorization"));
        EXPECT_EQ(handlerCalls, c.handlerCalled ? 1 : 0);
        EXPECT_EQ(BridgeCaller::Token(), c.handlerCalled ? std::optional<std::string>(sessionToken) : "T-before");
        if (c.alert.empty()) {
            EXPECT_TRUE(alerts().empty());
        } else {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].title, "Error");
            EXPECT_EQ(alerts()[0].message, c.alert);
        }
    }
}

// Tokens are inserted at the front of the list the caller passed in, the session token before the
// app token, so the later one ends up first. The list ["tables"] grows to two items with the first
// call and to three with the second.
TEST_F(BridgeCallerTest, TheTokenGoesFirstIntoTheCallersOwnList) {
    FakeBridge bridge;
    pointAt(bridge);
    BridgeCaller::setToken("session-token-0123456789");
    auto parameters = list({"tables"});
    int replies = 0;
    // No server log-on yet: the app-token call carries the session token.
    BridgeCaller::InvokeAppSingle(
        mysqlTables, "List", parameters, ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr&) { ++replies; }, Value());
    // Read with no turn of the loop in between: the insertion has happened by the time the call
    // returns, not when the request is sent.
    EXPECT_EQ(*parameters, (Array{"session-token-0123456789", "tables"}));
    // The same list again: modules build a fresh one per call because of this.
    BridgeCaller::setAppToken("app-token");
    // The list still holds the session token from the first call, and this call adds the app token
    // before it. Had the list been built anew, the session token would be missing from this body.
    BridgeCaller::InvokeAppSingle(
        mysqlTables, "List", parameters, ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr&) { ++replies; }, Value());
    ASSERT_TRUE(runUntil([&] { return replies == 2; }));
    std::vector<Array> sent;
    for (const auto& request : bridge.requests()) sent.push_back(request.json["Parameters"].asArray());
    // The two requests were under way together and may reach the bridge in either order. Their
    // lengths tell them apart: two items for the first call, three for the second.
    std::sort(sent.begin(), sent.end(), [](const Array& a, const Array& b) { return a.size() < b.size(); });
    EXPECT_EQ(sent[0], (Array{"session-token-0123456789", "tables"}));
    EXPECT_EQ(sent[1], (Array{"app-token", "session-token-0123456789", "tables"}));

    // No list at all: no token, and the single body still has its empty list.
    BridgeCaller::InvokeSingle(
        std::nullopt, mysqlTables, "List", nullptr, ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr&) { ++replies; }, Value(),
        false);
    ASSERT_TRUE(runUntil([&] { return replies == 3; }));
    // back() is sure to be the third request, because the first two were answered before it was
    // sent.
    EXPECT_EQ(bridge.requests().back().json["Parameters"], Value(Array{}));
}

// The body of one matrix call with filters and sorts, as the fake bridge received it.
TEST_F(BridgeCallerTest, AMatrixBodyCarriesPagesFiltersAndSortsAsTheBridgeReadsThem) {
    FakeBridge bridge;
    pointAt(bridge);
    auto table = std::make_shared<RequestTable>();
    table->Name = "Tables";
    table->Page = 2;
    table->PageSize = 10;
    auto contains = std::make_shared<Filter>();
    contains->Column = "Name";
    contains->Header = "Table name";
    contains->Operator = "Contains";
    contains->AndOr = "And";
    contains->Value = "user";
    // Left without AndOr and, below, given an operator the body must not carry: the Python check
    // expects neither key for this filter, while its unset Value and SQL go out as null.
    auto unknown = std::make_shared<Filter>();
    unknown->Column = "Engine";
    unknown->Operator = "Resembles";
    // A Header is set here and on the first filter, yet it stays off the wire: the expected sort
    // holds just Column and Ascending, and the expected filter has no Header either.
    auto sort = std::make_shared<Sort>();
    sort->Column = "Rows";
    sort->Header = "Rows";
    sort->Ascending = true;
    table->Filters = {contains, unknown};
    table->Sorts = {sort};

    int replies = 0;
    // The dictionary's entries become top-level keys of the body. This PageSize of -1 is separate
    // from the table's own 10, which stays inside Tables; the check looks at both. The token is
    // given outright here and goes before "db".
    BridgeCaller::InvokeMatrix("tok", mysqlTables, "Execute",
                               Dictionary{{"PageSize", Value(-1)}, {"Tables", Value(Array{Value(std::shared_ptr<Object>(table))})}},
                               list({"db"}), ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr&) { ++replies; }, Value(), false);
    ASSERT_TRUE(runUntil([&] { return replies == 1; }));
    ASSERT_EQ(bridge.requestCount(), 1u);
    const auto sent = bridge.requests()[0];
    EXPECT_EQ(sent.path, "/api/BridgeMatrix");

    // Python's json module as the independent reader of the text on the wire.
    TemporaryDirectory folder;
    const std::string bodyPath = folder.string() + "/body.json";
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before Python opens it.
    std::ofstream(bodyPath) << sent.body;
    // A failed assert ends Python with a non-zero status, which is what the test reads. The
    // unpackings check counts as well: they raise unless there is exactly one table with two
    // filters. Comparing t with a dictionary that takes Filters and Sorts from t itself checks
    // that no further key is present. The isinstance and "is True" lines are needed because Python
    // holds -1 == -1.0 and True == 1 to be equal.
    const std::string script = R"(
import json, sys
b = json.load(open(sys.argv[1]))
assert b["PageSize"] == -1 and isinstance(b["PageSize"], int), b
assert b["Type"] == "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql" and b["Method"] == "Execute"
assert b["Parameters"] == ["tok", "db"], b["Parameters"]
assert "Id" not in b
t, = b["Tables"]
assert t == {"Name": "Tables", "Page": 2, "PageSize": 10, "Filters": t["Filters"], "Sorts": t["Sorts"]}, t
f1, f2 = t["Filters"]
assert f1 == {"AndOr": "And", "Column": "Name", "Operator": "Contains", "Value": "user", "SQL": None}, f1
assert f2 == {"Column": "Engine", "Value": None, "SQL": None}, f2
assert t["Sorts"] == [{"Column": "Rows", "Ascending": True}], t["Sorts"]
assert t["Sorts"][0]["Ascending"] is True
)";
    const PythonRun check = runPythonReader({"-c", script, bodyPath});
    EXPECT_EQ(check.status, 0) << check.errors << sent.body;
}

// Property names are matched with their case: "Pagesize" is refused where the other matrix calls
// pass "PageSize". The exception comes out of the call itself and not through a reply, so no turn
// of the loop is needed to see it.
TEST_F(BridgeCallerTest, AnUnknownMatrixPropertyIsRaisedToTheCallerBeforeAnythingIsSent) {
    FakeBridge bridge;
    pointAt(bridge);
    EXPECT_THROW(BridgeCaller::InvokeMatrix("tok", mysqlTables, "Execute", Dictionary{{"Pagesize", Value(10)}}, list({}),
                                            ReplyNeed::nothing(), {}, nullptr, Value(), false),
                 NSException);
    // A parameter JSON cannot carry.
    EXPECT_THROW(BridgeCaller::InvokeSingle(mysqlTables, "List", list({Value(std::nan(""))}), ReplyNeed::nothing(), {}, nullptr,
                                            Value(), false),
                 NSException);
    // A call from another thread is made on the main queue, but raises on its own thread.
    std::atomic<int> raised{0};
    // Set last by the other thread. Once it reads true, both attempts are over and the count of
    // raised exceptions is final.
    std::atomic<bool> done{false};
    DispatchQueue::global()->async([&] {
        // One round returns at once and the other would wait for its outcome; each must raise,
        // which makes two. The catch sits inside the loop so that the first exception does not
        // keep the second round from running.
        for (bool synchronous : {false, true}) {
            try {
                BridgeCaller::InvokeMatrix("tok", mysqlTables, "Execute", Dictionary{{"Pagesize", Value(10)}}, list({}),
                                           ReplyNeed::nothing(), {}, nullptr, Value(), synchronous);
            } catch (const NSException&) {
                ++raised;
            }
        }
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(bridge.requestCount(), 0u);
}

// A cell names its column by the column's Order and not by its place in the Columns array. The
// cell with Column 5 therefore belongs to "Fifth", although that column is listed first.
TEST_F(BridgeCallerTest, MatrixRepliesMatchCellsToColumnsByTheirOrder) {
    FakeBridge bridge;
    pointAt(bridge);
    // The orders 5 and 1 are listed backwards and match no array position, so a lookup by index
    // would fail here. The second row gives column 5 a null and has no cell at all for column 1.
    bridge.setOverride(Override{.body = R"({"Success":true,"Message":null,"Id":"r-1","Tables":[{"Name":"T","CurrentPage":1,"TotalPages":3,
        "Columns":[{"Name":"Fifth","Header":"Five","Type":"String","Length":8,"Order":5,"Hide":"N"},
                   {"Name":"First","Header":"One","Type":"Int32","Length":4,"Order":1,"Hide":"Y"}],
        "Rows":[{"Order":1,"Columns":[{"Column":1,"Value":7},{"Column":5,"Value":"five"}]},
                {"Order":2,"Columns":[{"Column":5,"Value":null}]}]}]})"});
    BridgeResponsePtr response;
    BridgeCaller::InvokeMatrix(
        "tok", mysqlTables, "Execute", {}, list({}), ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr& r) { response = r; },
        Value("tag"), false);
    ASSERT_TRUE(runUntil([&] { return response != nullptr; }));
    ASSERT_TRUE(response->matrixResponse);
    // The reply text holds no tag: it comes back through the request object attached to the
    // response.
    EXPECT_EQ(response->bridgeRequest->tag, Value("tag"));
    const auto& reply = *response->matrixResponse;
    EXPECT_TRUE(reply.Success);
    EXPECT_EQ(reply.Id, "r-1");
    ASSERT_EQ(reply.Tables.size(), 1u);
    const auto& table = *reply.Tables[0];
    EXPECT_EQ(table.TotalPages, 3u);
    EXPECT_EQ(table.Rows[0]->GetColumnValue("Fifth", table.Columns), Value("five"));
    EXPECT_EQ(table.Rows[0]->GetColumnValue("First", table.Columns), Value(7));
    EXPECT_TRUE(table.Rows[1]->GetColumnValue("Fifth", table.Columns).isNil());
    // The second row has no cell for this column, and a null stands in for it, so the result keeps
    // one entry per row and its positions still match the rows.
    EXPECT_EQ(table.GetRowsForColumn("First"), (Array{Value(7), Value::null()}));
}

// A reply that cannot be read is told in one error alert that quotes the key at fault, and the
// handler is not called, since there is no reply to give it.
TEST_F(BridgeCallerTest, RepliesThatCannotBeReadShowWhichKeyIsWrong) {
    // A table name and one valid column, shared by the cases whose fault lies elsewhere. It is the
    // inside of a JSON object, so each case adds its own braces and remaining keys.
    const std::string table = R"("Name":"T","Columns":[{"Name":"A","Order":1}])";
    struct Case {
        std::string body;
        std::string key;
    };
    // Three kinds of fault appear: a key that is absent (CurrentPage, a row's Order), one that is
    // null where a value is required (TotalPages, Success) and one the reader does not know
    // (Colour in a cell, Width in a column). The last body lacks both the row's Order and the
    // table's CurrentPage, and the table's key has to be the one named.
    const std::vector<Case> cases = {
        {R"({"Success":true,"Tables":[{)" + table + R"(,"TotalPages":1,"Rows":[]}]})", "CurrentPage"},
        {R"({"Success":true,"Tables":[{)" + table + R"(,"CurrentPage":1,"TotalPages":null,"Rows":[]}]})", "TotalPages"},
        {R"({"Success":true,"Tables":[{)" + table + R"(,"CurrentPage":1,"TotalPages":1,"Rows":[{"Columns":[]}]}]})", "Order"},
        {R"({"Success":true,"Tables":[{)" + table + R"(,"CurrentPage":1,"TotalPages":1,"Rows":[{"Order":1,"Columns":[{"Column":1,"Colour":"red"}]}]}]})",
         "Colour"},
        {R"({"Success":true,"Tables":[{"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"A","Width":3}],"Rows":[]}]})", "Width"},
        {R"({"Success":null,"Tables":[]})", "Success"},
        // A table's own keys are read before its rows, wherever the rows stand in the text.
        {R"({"Success":true,"Tables":[{"Rows":[{"Columns":[]}],"Name":"T","TotalPages":1}]})", "CurrentPage"},
    };
    FakeBridge bridge;
    pointAt(bridge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        MessageHelper::recorder().clear();
        bridge.setOverride(Override{.body = c.body});
        int handlerCalls = 0;
        auto screen = std::make_shared<CountingScreen>();
        BridgeCaller::InvokeMatrix(
            "tok", mysqlTables, "Execute", {}, list({}), ReplyNeed::nothing(), screen,
            [&](const BridgeResponsePtr&) { ++handlerCalls; }, Value(), false);
        // The alert and the screen's completion may arrive on different turns.
        ASSERT_TRUE(runUntil([&] { return !alerts().empty() && screen->completed > 0; }));
        EXPECT_EQ(alerts().size(), 1u);
        EXPECT_TRUE(alerts()[0].isError);
        // The quotation marks are part of the search, so a short key such as Order is not found by
        // chance inside another word of the message.
        EXPECT_NE(alerts()[0].message.find("\"" + c.key + "\""), std::string::npos) << alerts()[0].message;
        EXPECT_EQ(handlerCalls, 0);
        // The screen stops waiting all the same.
        EXPECT_EQ(screen->completed, 1);
        // Back at zero once the completion has balanced the start; a screen left above zero would
        // go on showing that it waits.
        EXPECT_EQ(screen->busy, 0);
    }
}

// A reply that says it failed is still a reply: the handler receives it with no transport error
// and Success false, and the alert comes on top of that. An empty body is treated the same way, as
// a failure without words.
TEST_F(BridgeCallerTest, UnsuccessfulAndEmptyRepliesAreToldInWordsAndStillReachTheHandler) {
    struct Case {
        const char* name;
        std::string body;
        std::string alert;  // "" for none
    };
    // A failure the bridge gives no words for is still told as one, in words of our own.
    const std::string noReason = "The bridge could not complete the request and gave no reason.";
    const std::vector<Case> cases = {
        {"empty body", "", noReason},
        {"failure with a message", R"({"Success":false,"Message":"Table is locked.","Rows":null})", "Table is locked."},
        {"failure with a null message", R"({"Success":false,"Message":null})", noReason},
        {"failure without a message", R"({"Success":false,"Rows":[]})", noReason},
        {"failure with an empty message", R"({"Success":false,"Message":""})", noReason},
        {"failure with a blank message", R"({"Success":false,"Message":"\t\r\n"})", noReason},
        {"failure with a vertical tab and a form feed", R"({"Success":false,"Message":"\u000b\f"})", noReason},
        {"failure with a no-break space", R"({"Success":false,"Message":"\u00a0"})", noReason},
        {"failure with an ideographic space", R"({"Success":false,"Message":"\u3000"})", noReason},
        {"failure with an em space", R"({"Success":false,"Message":"\u2003"})", noReason},
        {"failure with spaces of every kind", R"({"Success":false,"Message":" \t\r\n\u00a0\u2003 "})", noReason},
        {"failure with zero-width and filler characters", R"({"Success":false,"Message":"\u200b\u2060\ufeff\u3164"})", noReason},
        {"failure with one letter", R"({"Success":false,"Message":"x"})", "x"},
        {"failure with a letter among invisible ones", R"({"Success":false,"Message":"\u00a0\u200b\u00e9\u3000"})",
         "\u00a0\u200b\u00e9\u3000"},
        {"more keys than the reply reads", R"({"Success":true,"Rows":[1,2],"Elapsed":12})", ""},
    };
    FakeBridge bridge;
    pointAt(bridge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        bridge.setOverride(Override{.body = c.body});
        BridgeResponsePtr response;
        auto screen = std::make_shared<CountingScreen>();
        BridgeCaller::InvokeSingle(
            mysqlTables, "List", list({}), ReplyNeed::nothing(), screen, [&](const BridgeResponsePtr& r) { response = r; }, Value(),
            false);
        ASSERT_TRUE(runUntil([&] { return response != nullptr; }));
        // Checked with no further wait: by the time the handler's call has been noticed, the
        // screen must have been told as well.
        EXPECT_EQ(screen->completed, 1);
        EXPECT_FALSE(response->error);
        ASSERT_TRUE(response->singleResponse);
        // Taken from the case's own body, which spares the table a field; the empty body counts as
        // a failure. It depends on the cases writing "Success":true without a space.
        const bool succeeded = c.body.find("\"Success\":true") != std::string::npos;
        EXPECT_EQ(response->singleResponse->Success, succeeded);
        if (c.alert.empty()) {
            EXPECT_TRUE(alerts().empty());
        } else {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_TRUE(alerts()[0].isError);
            EXPECT_EQ(alerts()[0].message, c.alert);
        }
    }
}

// When no usable reply arrives, the error goes to the screen inside the response. The handler is
// not called and no alert is raised, so telling the user is left to the screen.
TEST_F(BridgeCallerTest, TransportFailuresReachOnlyTheScreen) {
    FakeBridge bridge;
    pointAt(bridge);
    bridge.setOverride(Override{.status = 500, .body = R"({"Message":"boom"})"});
    int handlerCalls = 0;
    auto screen = std::make_shared<CountingScreen>();
    BridgeCaller::InvokeSingle(
        mysqlTables, "List", list({}), ReplyNeed::nothing(), screen, [&](const BridgeResponsePtr&) { ++handlerCalls; }, Value(),
        false);
    ASSERT_TRUE(runUntil([&] { return screen->completed == 1; }));
    EXPECT_EQ(screen->started, 1);
    ASSERT_TRUE(screen->last()->error);
    // This is Foundation's code for a bad server response. The status alone decides it: the
    // Message in the body of the 500 is not shown to anyone.
    EXPECT_EQ(screen->last()->error->code(), -1011);
    EXPECT_EQ(screen->busy, 0);

    // Nobody listening: nothing is shown, the debug log has it.
    bridge.setOverride(Override{.closeConnection = true});
    BridgeCaller::InvokeSingle(
        mysqlTables, "List", list({}), ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr&) { ++handlerCalls; }, Value(), false);
    // With no screen to tell and no handler call to come, the debug log is the one sign of this
    // failure that can be waited for. Its last line must name the type and the method, which is
    // what identifies the call.
    ASSERT_TRUE(runUntil([&] { return debugLog().size() >= 2; }));
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_NE(debugLog().back().find(std::string(mysqlTables) + " List"), std::string::npos) << debugLog().back();
}

// What a screen heard, and whether on the main thread.
class ThreadNotingScreen : public BridgeCallerProtocol {
public:
    void requestStarted(const BridgeRequestPtr&) override { note("started"); }
    void requestCompleted(const BridgeResponsePtr&) override { note("completed"); }
    // Returns a copy made under the lock, because the test polls this from the main thread while a
    // notice could be arriving on another one.
    std::vector<std::string> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    // The thread is noted inside the notice itself, since isMainThread() answers for the thread
    // that asks; looking later from the test would say "on main" whatever had happened.
    void note(const std::string& what) {
        std::lock_guard lock(mutex_);
        heard_.push_back(what + (DispatchQueue::isMainThread() ? " on main" : " elsewhere"));
    }
    std::mutex mutex_;  // guards heard_: a wrong notice would come from another thread
    std::vector<std::string> heard_;
};

// Making the call on a global queue must not move its notices there: the screen hears the start
// and the completion, in that order, on the main thread, and the handler runs there too.
TEST_F(BridgeCallerTest, ACallFromAnotherThreadIsHeardOnTheMainQueueAndItsHandlerMayRaise) {
    FakeBridge bridge;
    pointAt(bridge);
    BridgeCaller::setToken(sessionToken);
    auto screen = std::make_shared<ThreadNotingScreen>();
    std::vector<std::string> handled;
    DispatchQueue::global()->async([&, weak = std::weak_ptr<ThreadNotingScreen>(screen)] {
        // Passing nullopt as the token asks for the stored session token, which is why the bridge
        // is expected to receive it ahead of "db".
        BridgeCaller::InvokeSingle(std::nullopt, "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql", "GetToken", list({"db"}),
                                   ReplyNeed::nothing(), weak, [&](const BridgeResponsePtr& response) {
                                       handled.push_back(DispatchQueue::isMainThread() ? "handled on main" : "handled elsewhere");
                                       EXPECT_TRUE(response->singleResponse && response->singleResponse->Success);
                                   },
                                   Value(), false);
    });
    ASSERT_TRUE(runUntil([&] { return screen->heard().size() == 2 && handled.size() == 1; }));
    EXPECT_EQ(screen->heard(), (std::vector<std::string>{"started on main", "completed on main"}));
    EXPECT_EQ(handled, std::vector<std::string>{"handled on main"});
    EXPECT_EQ(bridge.requests()[0].json["Parameters"], Value(Array{sessionToken, "db"}));

    // A handler that raises: the alert shows and the screen has heard the outcome all the same.
    auto second = std::make_shared<CountingScreen>();
    BridgeCaller::InvokeSingle(mysqlTables, "List", list({}), ReplyNeed::nothing(), second,
                               [](const BridgeResponsePtr&) { NSException::raise("TestException", "handler broke"); }, Value(), false);
    ASSERT_TRUE(runUntil([&] { return second->completed == 1; }));
    EXPECT_EQ(second->busy, 0);
    ASSERT_FALSE(alerts().empty());
    // The exception does not escape into the main loop: its reason becomes the text of an alert,
    // and the screen's completion is not lost to it.
    EXPECT_EQ(alerts().back().message, "handler broke");
}

// A synchronous call from a global queue (where forms are built) waits there for what the
// main queue delivered.
TEST_F(BridgeCallerTest, ASynchronousCallFromAnotherQueueReturnsWhatTheMainQueueDelivered) {
    struct Case {
        const char* name;
        std::optional<Override> override;
        bool handlerRaises;
        // What the call returned.
        bool success;
        // Set for transport failures, where the response holds no singleResponse; the success
        // field is compared only when this is empty.
        std::optional<long> errorCode;
        // What was shown and heard.
        std::vector<std::string> alerts;
        // A refusal by the bridge still counts as one call, being a reply; the two transport
        // failures expect none.
        int handlerCalls;
    };
    const std::vector<Case> cases = {
        {"success", std::nullopt, false, true, std::nullopt, {}, 1},
        {"refused by the bridge", Override{.body = R"({"Success":false,"Message":"No such table."})"}, false, false, std::nullopt,
         {"No such table."}, 1},
        {"status 500", Override{.status = 500, .body = R"({"Message":"boom"})"}, false, false, -1011, {}, 0},
        {"connection dropped", Override{.closeConnection = true}, false, false, NSURLErrorNetworkConnectionLost, {}, 0},
        {"handler raises", std::nullopt, true, true, std::nullopt, {"handler broke"}, 1},
    };
    FakeBridge bridge;
    pointAt(bridge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        bridge.setOverride(c.override);
        auto screen = std::make_shared<CountingScreen>();
        std::atomic<int> handlerCalls{0};
        // Not atomic itself: the calling thread writes it before it sets done, and the test reads
        // it after seeing done true, which puts the two accesses in order.
        BridgeResponsePtr returned;
        std::atomic<bool> done{false};
        // Taken by the calling thread once the call returned.
        std::atomic<int> handlerCallsSeenOnReturn{-1};
        std::atomic<int> completionsSeenOnReturn{-1};
        // The call blocks a thread of the global queue while the main thread goes on turning its
        // loop in runUntil. Without those turns the outcome would not be delivered and the call
        // would not return.
        DispatchQueue::global()->async([&, weak = std::weak_ptr<CountingScreen>(screen)] {
            returned = BridgeCaller::InvokeSingle(mysqlLogOn, "GetToken", list({"db"}), ReplyNeed::nothing(), weak,
                                                  [&](const BridgeResponsePtr&) {
                                                      ++handlerCalls;
                                                      if (c.handlerRaises) NSException::raise("TestException", "handler broke");
                                                  },
                                                  Value("tag"), true);
            // Both counts are copied at the moment of return. Read later from the test they might
            // have caught up, hiding a call that came back before the screen and the handler were
            // served.
            handlerCallsSeenOnReturn = handlerCalls.load();
            completionsSeenOnReturn = screen->completed.load();
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done.load(); }));
        ASSERT_TRUE(returned);
        // Returned only after the screen, the handler and any alert had their turn.
        EXPECT_EQ(completionsSeenOnReturn, 1);
        EXPECT_EQ(handlerCallsSeenOnReturn, c.handlerCalls);
        std::vector<std::string> shown;
        for (const auto& alert : alerts()) shown.push_back(alert.message);
        EXPECT_EQ(shown, c.alerts);
        ASSERT_TRUE(returned->bridgeRequest);
        EXPECT_EQ(returned->bridgeRequest->tag, Value("tag"));
        // Compares pointers: the screen and the waiting caller get the same response object, not
        // two with equal contents.
        EXPECT_EQ(screen->last(), returned);
        if (c.errorCode) {
            ASSERT_TRUE(returned->error);
            EXPECT_EQ(returned->error->code(), *c.errorCode);
            EXPECT_FALSE(returned->singleResponse);
        } else {
            EXPECT_FALSE(returned->error);
            ASSERT_TRUE(returned->singleResponse);
            EXPECT_EQ(returned->singleResponse->Success, c.success);
        }
    }
    bridge.setOverride(std::nullopt);
    // All five cases share this bridge, so one request apiece means that neither the status 500
    // nor the dropped connection made the caller try again.
    EXPECT_EQ(bridge.requestCount(), cases.size());

    // A matrix call waits the same way and returns the page's table.
    BridgeResponsePtr page;
    std::atomic<bool> done{false};
    // Needed because the matrix call below passes nullopt as its token; with none stored it would
    // answer with an error instead of being sent.
    BridgeCaller::setToken(sessionToken);
    DispatchQueue::global()->async([&] {
        page = BridgeCaller::InvokeMatrix(std::nullopt, mysqlTables, "Execute", Dictionary{{"PageSize", Value(10)}}, list({"t"}),
                                          ReplyNeed::nothing(), {}, nullptr, Value(), true);
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    ASSERT_TRUE(page && page->matrixResponse) << (page && page->error ? page->error->description() : "");
    EXPECT_FALSE(page->matrixResponse->Tables.empty());
}

// The main queue delivers the outcome, so the main thread cannot wait for it.
TEST_F(BridgeCallerTest, ASynchronousCallOnTheMainThreadIsRefusedWithoutSending) {
    FakeBridge bridge;
    pointAt(bridge);
    auto screen = std::make_shared<CountingScreen>();
    int handlerCalls = 0;
    // The test body runs on the main thread, so this call has to come back without waiting. The
    // response it returns already holds the error.
    const auto response = BridgeCaller::InvokeSingle(
        mysqlTables, "List", list({}), ReplyNeed::nothing(), screen, [&](const BridgeResponsePtr&) { ++handlerCalls; }, Value(), true);
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->localizedDescription(),
              "A synchronous bridge call cannot be made on the main thread: its reply is delivered there.");
    ASSERT_TRUE(runUntil([&] { return screen->completed == 1; }));
    EXPECT_EQ(screen->last(), response);
    // A refused call reports a completion without a start, so a screen must not take for granted
    // that the two come in pairs.
    EXPECT_EQ(screen->started, 0);
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(bridge.requestCount(), 0u);
    EXPECT_EQ(handlerCalls, 0);
}

// Each thread that makes a synchronous call waits on that call alone: callers on two threads
// at once each get the outcome of their own request, each sent once; a call that never goes
// out answers its error at once instead of waiting for an outcome that will not come.
TEST_F(BridgeCallerTest, SynchronousCallersEachWaitForTheirOwnCall) {
    FakeBridge bridge;
    pointAt(bridge);
    BridgeCaller::setToken(sessionToken);
    std::array<BridgeResponsePtr, 2> returned;
    std::atomic<std::size_t> done{0};
    // The index is copied into the block because the loop variable moves on before the block runs.
    // Each block writes its own slot of the array, so the two need no lock between them.
    for (std::size_t caller = 0; caller < returned.size(); ++caller)
        DispatchQueue::global()->async([&, caller] {
            returned[caller] = BridgeCaller::InvokeSingle(std::nullopt, mysqlLogOn, "GetToken", list({"db"}), ReplyNeed::nothing(), {},
                                                          nullptr, Value(std::int64_t(caller)), true);
            ++done;
        });
    ASSERT_TRUE(runUntil([&] { return done.load() == returned.size(); }));
    for (std::size_t caller = 0; caller < returned.size(); ++caller) {
        SCOPED_TRACE(caller);
        ASSERT_TRUE(returned[caller] && returned[caller]->bridgeRequest);
        // Each caller sent its index as the tag, so outcomes handed to the wrong thread would show
        // up as slot 0 holding tag 1.
        EXPECT_EQ(returned[caller]->bridgeRequest->tag, Value(std::int64_t(caller)));
        ASSERT_TRUE(returned[caller]->singleResponse);
        EXPECT_TRUE(returned[caller]->singleResponse->Success);
    }
    EXPECT_EQ(bridge.requestCount(), returned.size());

    // No session token to put in: nothing is sent.
    BridgeCaller::setToken(std::nullopt);
    BridgeResponsePtr refused;
    std::atomic<bool> answered{false};
    DispatchQueue::global()->async([&] {
        refused = BridgeCaller::InvokeSingle(std::nullopt, mysqlTables, "List", list({}), ReplyNeed::nothing(), {}, nullptr, Value(), true);
        answered = true;
    });
    ASSERT_TRUE(runUntil([&] { return answered.load(); }));
    ASSERT_TRUE(refused && refused->error);
    EXPECT_EQ(refused->error->localizedDescription(), "There is no bridge session: log on to the bridge first.");
    // Still the two requests from above: the refused call added none.
    EXPECT_EQ(bridge.requestCount(), returned.size());
}

// A bridge's Timeout is any whole number of seconds the form takes; one too long for the
// clock to count is one that never comes, not one that has already passed.
TEST_F(BridgeCallerTest, ATimeOutTooLongForTheClockStillReachesTheBridge) {
    FakeBridge bridge;
    // The first two values lie beyond 32 bits: 4,294,967,297 cut down to 32 bits would be a single
    // second. The next three surround the nanosecond limit: 9,223,372,036 seconds still fit in 64
    // bits and 9,223,372,037 do not. Even one that fits can overflow once it is added to the
    // present time. The last is the largest value the record's field can hold.
    for (const std::int64_t timeOut : std::vector<std::int64_t>{
             2'147'483'648, 4'294'967'297,
             // The clock counts nanoseconds in 64 bits: about 9,223,372,036.85 seconds.
             9'223'372'035, 9'223'372'036, 9'223'372'037, 10'000'000'000, 9'223'372'036'854'775'807}) {
        SCOPED_TRACE(timeOut);
        auto record = bridgeRecord("127.0.0.1", bridge.port(), false);
        record->setTimeout(timeOut);
        BridgeCaller::setBridgeUrl(record);
        // The bridge serves the whole list of values, so the count is compared with what it was
        // before this call.
        const std::size_t before = bridge.requestCount();
        auto screen = std::make_shared<CountingScreen>();
        BridgeCaller::InvokeSingle(mysqlLogOn, "GetToken", list({"db"}), ReplyNeed::nothing(), screen, nullptr, Value(), false);
        ASSERT_TRUE(runUntil([&] { return screen->completed == 1; }));
        ASSERT_FALSE(screen->last()->error) << screen->last()->error->localizedDescription();
        EXPECT_TRUE(screen->last()->singleResponse->Success);
        EXPECT_EQ(bridge.requestCount(), before + 1);
    }
}

// The server log-on sends the stored password encrypted under the session token; the fake
// bridge reads it back with the independent python reader.
TEST_F(BridgeCallerTest, AServerLogOnSendsThePasswordTheBridgeCanDecrypt) {
    FakeBridge bridge;
    pointAt(bridge);
    BridgeCaller::setToken(sessionToken);
    auto server = std::make_shared<Server>();
    server->setServer("db.example.com");
    server->setPort(5432);
    server->setUser("postgres");
    // The saved server holds its password encrypted. GetAppToken has to read it back and encrypt
    // it again under the session token before it sends it.
    server->setPassword(CryptoHelper::encrypt("pg-s3cret!"));
    BridgeResponsePtr response;
    BridgeCaller::GetAppToken(postgresLogOn, "GetToken", server, {}, [&](const BridgeResponsePtr& r) {
        response = r;
        // The app token is the first row of a successful reply. Success is checked first, because
        // a refusal need not bring any row to read.
        if (r->singleResponse->Success) BridgeCaller::setAppToken(r->singleResponse->Rows[0].stringValue());
    });
    ASSERT_TRUE(runUntil([&] { return response != nullptr; }));
    ASSERT_EQ(bridge.requestCount(), 1u);
    const auto sent = bridge.requests()[0];
    // The session token stands last here, after the server's four fields, unlike the calls that
    // insert it at the front of the list.
    EXPECT_EQ(sent.decryptedParameters, Value(Array{"db.example.com", 5432, "postgres", "pg-s3cret!", sessionToken}));
    // Index 3 is the password as it was sent. The line above shows that it decrypts correctly;
    // this one shows that it did not travel as plain text.
    EXPECT_NE(sent.json["Parameters"][3], Value("pg-s3cret!"));
    EXPECT_TRUE(response->singleResponse->Success) << alerts().size();
    EXPECT_EQ(BridgeCaller::AppToken(), "e91f4c2b-7a0d-4f63-b5e8-2c9d1a7f6b30");
}

// Each case spoils one thing the log-on needs. The call must then stop before sending, show a
// single alert that names what is missing and leave the handler alone.
TEST_F(BridgeCallerTest, AServerLogOnWithAFieldMissingIsRefusedAndSaysWhich) {
    struct Case {
        const char* missing;
        std::string message;
    };
    FakeBridge bridge;
    pointAt(bridge);
    for (const Case& c : std::vector<Case>{{"port", "The saved server has no port."},
                                           {"user", "The saved server has no user name."},
                                           {"password", "The saved server's password cannot be read."},
                                           {"token", "There is no bridge session: log on to the bridge first."}}) {
        SCOPED_TRACE(c.missing);
        MessageHelper::recorder().clear();
        BridgeCaller::setToken(std::string(c.missing) == "token" ? std::nullopt : std::optional<std::string>(sessionToken));
        auto server = std::make_shared<Server>();
        server->setServer("db.example.com");
        if (std::string(c.missing) != "port") server->setPort(5432);
        if (std::string(c.missing) != "user") server->setUser("postgres");
        // For the password, missing means a stored text that cannot be decrypted, not an absent
        // one; the other cases store a readable password so that their own fault is the one
        // reported.
        server->setPassword(std::string(c.missing) == "password" ? std::optional<std::string>("not encrypted")
                                                                 : CryptoHelper::encrypt("pg-s3cret!"));
        bool called = false;
        BridgeCaller::GetAppToken(postgresLogOn, "GetToken", server, {}, [&](const BridgeResponsePtr&) { called = true; });
        // A refusal sends nothing and calls no handler, so there is no counter to wait for; the
        // loop is run until idle, which also gives a wrongly sent request time to arrive.
        ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
        EXPECT_FALSE(called);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.message);
    }
    EXPECT_EQ(bridge.requestCount(), 0u);
}

// The fake bridge speaks TLS with a certificate that does not pass validation. With the preference
// on, the call to it must fail, and with the preference off it must succeed.
TEST_F(BridgeCallerTest, CertificateCheckingFollowsThePreference) {
    FakeBridge bridge(FakeBridge::Options{.tls = true});
    bridge.serve("/videos.json", "application/json", R"([{"name":"Intro","url":"http://example.com/v"}])");
    pointAt(bridge);
    for (const bool validation : {true, false}) {
        SCOPED_TRACE(validation ? "validation on" : "validation off");
        // Changed between the rounds without saving the bridge again, so the second round also
        // shows that a new setting applies to the next call.
        NSUserDefaults::standardUserDefaults().setBool(validation, "sslvalidation");
        BridgeResponsePtr reply;
        auto screen = std::make_shared<CountingScreen>();
        BridgeCaller::InvokeSingle(
            mysqlTables, "List", list({}), ReplyNeed::nothing(), screen, [&](const BridgeResponsePtr& r) { reply = r; }, Value(),
            false);
        ASSERT_TRUE(runUntil([&] { return screen->completed == 1; }));
        EXPECT_EQ(screen->last()->error.has_value(), validation);

        int calls = 0;
        Value received;
        BridgeCaller::SimpleJSONGet(bridge.baseURL() + "/videos.json", [&](const Value& JSON) {
            ++calls;
            received = JSON;
        });
        ASSERT_TRUE(runUntil([&] { return calls == 1; }));
        // This callback has no error to look at: a rejected certificate reaches it as an empty
        // list, whose count is 0, while an accepted one brings the single video served above.
        EXPECT_EQ(received.count(), validation ? 0u : 1u);
    }
}

TEST_F(BridgeCallerTest, APlainGetFromAnUnreachableHostGivesOneEmptyList) {
    int calls = 0;
    Value received;
    BridgeCaller::SimpleJSONGet("http://127.0.0.1:1/videos.json", [&](const Value& JSON) {
        ++calls;
        received = JSON;
    });
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    // The callback has already come once; running on until idle gives a second one, such as a
    // separate report of the failure, the chance to show itself.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, 1);
    // The failure arrives as an empty list and not as a null value, so a caller can go through the
    // result without testing for an error.
    EXPECT_EQ(received, Value(Array{}));
}

TEST_F(BridgeCallerTest, CallsBeforeALogOnFailWithoutSending) {
    auto screen = std::make_shared<CountingScreen>();
    // No session token to insert.
    auto parameters = list({"x"});
    // There is no handler here, so the screen is where the error is looked for.
    BridgeCaller::InvokeAppSingle(mysqlTables, "List", parameters, ReplyNeed::nothing(), screen, nullptr, Value());
    ASSERT_TRUE(runUntil([&] { return screen->completed == 1; }));
    EXPECT_TRUE(screen->last()->error);
    // A refused call leaves the caller's list as it was, with no half-made insertion, so the same
    // list can be used again after a log-on.
    EXPECT_EQ(*parameters, Array{"x"});
    // No endpoint.
    BridgeCaller::InvokeSingle(mysqlTables, "List", list({}), ReplyNeed::nothing(), screen, nullptr, Value(), false);
    // The screen is the one from the call above and its count runs on, hence 2.
    ASSERT_TRUE(runUntil([&] { return screen->completed == 2; }));
    EXPECT_TRUE(screen->last()->error);
    // A request type that is neither: nothing.
    auto request = std::make_shared<BridgeRequest>();
    request->requestType = 7;
    // The result is a null pointer and not a response holding an error, so code that calls Invoke
    // directly has to test it before use.
    EXPECT_EQ(BridgeCaller::Invoke(request), nullptr);
}

}  // namespace
