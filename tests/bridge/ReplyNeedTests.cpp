// What a call needs of its reply, checked in the bridge caller through real sockets: for each
// kind of need, every shape a reply with Success may come in, and what the caller and the
// person get. A reply that holds what is needed reaches the handler without a word; one that
// lacks it is told once and reaches the screen and the handler as a refusal whose message is
// those words; one that cannot be read at all is told once and reaches only the screen.

#include <gtest/gtest.h>

#include "bridge/ReplyContent.h"
#include "tests/bridge/BridgeTesting.h"

namespace {

using Override = FakeBridge::Override;

// Used for the override, for the call itself and in the log line expected further down; the three
// have to agree or the bridge's prepared answer is not the one the call gets.
constexpr const char* service = "Dornvale.Bridge.Test.Service, Dornvale.Bridge.Test";

// The bodies in these cases all say Success true, so the fate is decided by the content alone: a
// Refused reply reaches the handler with Success false although the bridge sent true.
enum class Fate {
    Taken,       // the handler hears Success; no alert
    Refused,     // one alert; the screen and the handler hear a refusal with its words
    Unreadable,  // one alert; the screen hears a response without a reply, the handler nothing
};

// The name serves the failure trace; the position in the list is what ties a need to its expected
// fate.
struct Need {
    const char* name;
    ReplyNeed need;
};

// The outcomes run parallel to the list of needs and are read by index without a bounds check.
// Adding a need therefore means adding one fate to every shape of that list, at the same place.
struct Shape {
    const char* name;
    std::string body;
    // What each need of the list makes of it, in the list's order.
    std::vector<Fate> outcomes;
};

// Short names keep each shape's fates on one row, so the tables below can be read column by
// column, one column for each need.
constexpr Fate ok = Fate::Taken;
constexpr Fate no = Fate::Refused;
constexpr Fate torn = Fate::Unreadable;

// An empty argument leaves the key out altogether, while "null" writes it with a null value, so
// both forms can be tested. For example, "[]" gives {"Success":true,"Message":null,"Rows":[]}.
std::string singleReply(const std::string& rows) {
    return R"({"Success":true,"Message":null)" + (rows.empty() ? std::string() : ",\"Rows\":" + rows) + "}";
}

// Works as singleReply does, with the key "Tables": an empty argument omits it, and the text
// "null" is written as a null.
std::string matrixReply(const std::string& tables) {
    return R"({"Success":true,"Message":null)" + (tables.empty() ? std::string() : ",\"Tables\":" + tables) + "}";
}

// A table of two named columns, "Name" and "text", and the rows given.
std::string namedTable(const std::string& rows) {
    // Cells point to their column by number, so a cell with "Column":2 belongs to "text" and one
    // with "Column":1 to "Name".
    return R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"Name","Order":1},{"Name":"text","Order":2}],"Rows":)" +
           rows + "}";
}

// Sends one prepared body through the bridge caller and compares three witnesses: the alerts
// recorded, the response the screen got and the response the handler got. The table cases go
// through eachShape, the others use call directly so that they can look at the words or the values
// afterwards.
class ReplyNeeds : public BridgeCallerTest {
protected:
    // Calls the service once with that need while the bridge answers the body; checks what the
    // person saw against the outcome and answers the response the handler got.
    BridgeResponsePtr call(FakeBridge& bridge, bool isMatrix, const ReplyNeed& need, const std::string& body, Fate expected) {
        // Alerts of an earlier call would otherwise be counted with this one's, and the checks
        // below expect none or exactly one.
        MessageHelper::recorder().clear();
        // The override is good for one answer, so a body cannot linger and answer the next call of
        // a loop that shares the bridge.
        bridge.setOverrideFor(service, "Get", Override{.body = body, .times = 1});
        // A new screen for each call starts its count at zero, which lets the wait below end at
        // exactly one completion.
        auto screen = std::make_shared<CountingScreen>();
        BridgeResponsePtr handled;
        const auto handler = [&](const BridgeResponsePtr& response) { handled = response; };
        if (isMatrix)
            BridgeCaller::InvokeMatrix("tok", service, "Get", {}, list(), need, screen, handler, Value(), false);
        else
            BridgeCaller::InvokeSingle("tok", service, "Get", list(), need, screen, handler, Value(), false);
        // The handler's response is examined as soon as this wait ends, so the checks rely on the
        // handler having been served by the time the screen's completion is seen.
        EXPECT_TRUE(runUntil([&] { return screen->completed == 1; }));
        const std::vector<MessageAlert> shown = alerts();
        const BridgeResponsePtr heard = screen->last();
        if (expected == Fate::Taken) {
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown.front().message);
            EXPECT_TRUE(handled && succeededReply(handled));
            return handled;
        }
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The checks
        // after it run even when this one fails, hence their own guards against an empty list or a
        // null reply.
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown.empty() || shown.front().isError);
        if (expected == Fate::Unreadable) {
            EXPECT_FALSE(handled);
            // The screen still gets a response object, but one with neither a reply nor an error
            // in it; that is how this fate differs from a refusal, which carries a reply with
            // Success false.
            EXPECT_TRUE(heard && !heard->singleResponse && !heard->matrixResponse && !heard->error);
            return handled;
        }
        // Refused: the screen and the handler hear the same refusal, whose message was told.
        EXPECT_EQ(handled, heard);
        const SingleResponse* reply = handled ? replyOf(handled) : nullptr;
        // Two null responses would pass the comparison above, so a reply must also be present.
        EXPECT_TRUE(reply && !reply->Success);
        if (reply && !shown.empty()) {
            EXPECT_EQ(reply->Message, shown.front().message);
        }
        return handled;
    }

    // Each shape for each need, as the shape's outcomes say.
    void eachShape(bool isMatrix, const std::vector<Need>& needs, const std::vector<Shape>& shapes) {
        FakeBridge bridge;
        pointAt(bridge);
        for (const Shape& shape : shapes) {
            for (std::size_t i = 0; i < needs.size(); ++i) {
                // The trace names the pair, such as "no rows for a text", since every failure
                // would otherwise point to the same lines in call.
                SCOPED_TRACE(std::string(shape.name) + " for " + needs[i].name);
                call(bridge, isMatrix, needs[i].need, shape.body, shape.outcomes[i]);
            }
        }
    }

    static MutableArray list() { return std::make_shared<Array>(); }
    static const SingleResponse* replyOf(const BridgeResponsePtr& response) {
        // A matrix reply is read through its SingleResponse side, so the checks of Success and
        // Message serve both kinds of call. The result is null when the response holds neither, as
        // for an unreadable reply.
        return response->matrixResponse ? response->matrixResponse.get() : response->singleResponse.get();
    }
    static bool succeededReply(const BridgeResponsePtr& response) {
        const SingleResponse* reply = replyOf(response);
        return reply && reply->Success;
    }
};

TEST_F(ReplyNeeds, EachShapeOfASingleReplyIsTakenOnlyByTheNeedsItMeets) {
    // What the needs ask, as the fates show: text() takes a text in first place, even an empty
    // one; texts(2) wants texts in the first two places; token() wants a first text that is not
    // blank; list() is content with one text that is not blank, at any place; values(3, {0}) wants
    // three values, of which the first is a text. The counts are minimums: three texts also
    // satisfy texts(2).
    const std::vector<Need> needs = {{"a text", ReplyNeed::text()},
                                     {"two texts", ReplyNeed::texts(2)},
                                     {"a token", ReplyNeed::token("The server's log-on reply holds no token.")},
                                     {"a list", ReplyNeed::list()},
                                     {"nothing", ReplyNeed::nothing()},
                                     {"a text and two values of any kind", ReplyNeed::values(3, {0})}};
    // Neighbouring rows separate the needs. [null,"a","b"] satisfies the list but not the token,
    // because the token is looked for in first place. ["","a"] satisfies two texts but not the
    // token, because an empty text is a text yet no token. Rows that are the number 5 fail even
    // the need for nothing, as the reply itself cannot be read.
    const std::vector<Shape> shapes = {
        {"rows null", singleReply("null"), {no, no, no, no, ok, no}},
        {"rows missing", singleReply(""), {no, no, no, no, ok, no}},
        {"no rows", singleReply("[]"), {no, no, no, no, ok, no}},
        {"a null row", singleReply("[null]"), {no, no, no, no, ok, no}},
        {"a number", singleReply("[12345]"), {no, no, no, no, ok, no}},
        {"an object", singleReply(R"([{"Token":"x"}])"), {no, no, no, no, ok, no}},
        {"an array", singleReply(R"([["x"]])"), {no, no, no, no, ok, no}},
        {"a null before two texts", singleReply(R"([null,"a","b"])"), {no, no, no, ok, ok, no}},
        {"an empty text", singleReply(R"([""])"), {ok, no, no, no, ok, no}},
        {"blanks", singleReply(R"([" \t\u00a0"])"), {ok, no, no, no, ok, no}},
        {"an empty text before a text", singleReply(R"(["","a"])"), {ok, ok, no, ok, ok, no}},
        {"a text and a number", singleReply(R"(["a",2])"), {ok, no, ok, ok, ok, no}},
        {"two texts", singleReply(R"(["a","b"])"), {ok, ok, ok, ok, ok, no}},
        {"a text beside two nulls", singleReply(R"(["int x;",null,null])"), {ok, no, ok, ok, ok, ok}},
        {"an empty text beside a number and an object", singleReply(R"(["",5,{"a":1}])"), {ok, no, no, no, ok, ok}},
        {"three texts", singleReply(R"(["a","b","c"])"), {ok, ok, ok, ok, ok, ok}},
        {"rows that are a number", singleReply("5"), {torn, torn, torn, torn, torn, torn}},
    };
    eachShape(false, needs, shapes);
}

TEST_F(ReplyNeeds, EachShapeOfAMatrixReplyIsTakenOnlyByTheNeedsItMeets) {
    // table(), its named form, cellText() and tableIfAny() judge the first table, as the shapes
    // with a faulty second table show. result() looks at every table but objects only to rows that
    // have no named columns. tableIfAny() accepts a reply without tables, yet holds a table that
    // is there to the same columns as table({"Name"}).
    const std::vector<Need> needs = {{"a table", ReplyNeed::table()},
                                     {"a table with Name", ReplyNeed::table({"Name"})},
                                     {"two tables", ReplyNeed::tables(2)},
                                     {"a text in column text", ReplyNeed::cellText("text")},
                                     {"nothing", ReplyNeed::nothing()},
                                     {"a result", ReplyNeed::result()},
                                     {"a table with Name if any", ReplyNeed::tableIfAny({"Name"})}};
    // Without rows, a table lacking columns still passes as a result, since there is nothing in it
    // that would need a column to be read. The variants further down add a row to the same kinds
    // of table, and the result need then refuses them.
    const std::string noColumns = R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":null,"Rows":[]})";
    const std::string unnamed = R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[{"Order":1}],"Rows":[]})";
    const std::string other = R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"Other","Order":1}],)"
                              R"("Rows":[{"Order":1,"Columns":[{"Column":1,"Value":"x"}]}]})";
    // The cell is in column 2, "text", where cellText("text") looks; the next table has a number
    // in the same place, which is not taken for text.
    const std::string script = namedTable(R"([{"Order":1,"Columns":[{"Column":2,"Value":"CREATE TABLE t"}]}])");
    const std::string numberCell = namedTable(R"([{"Order":1,"Columns":[{"Column":2,"Value":12345}]}])");
    // This piece also closes the table's object, so each string it is appended to must end after
    // the comma that follows its columns.
    const std::string row = R"("Rows":[{"Order":1,"Columns":[{"Column":1,"Value":"x"}]}]})";
    const std::string rowsWithoutColumns = R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":null,)" + row;
    const std::string rowsUnderNoColumns = R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[],)" + row;
    const std::string rowsUnderUnnamedColumns = R"({"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[{"Order":1}],)" + row;
    // The last four shapes fail for every need, the need for nothing included: a null or a number
    // in place of a table, or an object in place of the list, makes the whole reply unreadable
    // instead of merely lacking.
    const std::vector<Shape> shapes = {
        {"tables null", matrixReply("null"), {no, no, no, no, ok, ok, ok}},
        {"tables missing", matrixReply(""), {no, no, no, no, ok, ok, ok}},
        {"no tables", matrixReply("[]"), {no, no, no, no, ok, ok, ok}},
        {"columns null", matrixReply("[" + noColumns + "]"), {no, no, no, no, ok, ok, no}},
        {"columns without names", matrixReply("[" + unnamed + "]"), {no, no, no, no, ok, ok, no}},
        {"a table without the column named", matrixReply("[" + other + "]"), {ok, no, no, no, ok, ok, no}},
        {"a table without rows", matrixReply("[" + namedTable("[]") + "]"), {ok, ok, no, no, ok, ok, ok}},
        {"a number in the column", matrixReply("[" + numberCell + "]"), {ok, ok, no, no, ok, ok, ok}},
        {"a script", matrixReply("[" + script + "]"), {ok, ok, no, ok, ok, ok, ok}},
        {"a second table without columns", matrixReply("[" + script + "," + noColumns + "]"), {ok, ok, no, ok, ok, ok, ok}},
        {"two tables", matrixReply("[" + script + "," + namedTable("[]") + "]"), {ok, ok, ok, ok, ok, ok, ok}},
        {"rows, columns null", matrixReply("[" + rowsWithoutColumns + "]"), {no, no, no, no, ok, no, no}},
        {"rows, no columns", matrixReply("[" + rowsUnderNoColumns + "]"), {no, no, no, no, ok, no, no}},
        {"rows, columns without names", matrixReply("[" + rowsUnderUnnamedColumns + "]"), {no, no, no, no, ok, no, no}},
        {"a second table's rows without columns", matrixReply("[" + script + "," + rowsWithoutColumns + "]"), {ok, ok, no, ok, ok, no, ok}},
        {"a null table", matrixReply("[null]"), {torn, torn, torn, torn, torn, torn, torn}},
        {"a number", matrixReply("[12345]"), {torn, torn, torn, torn, torn, torn, torn}},
        {"an object", matrixReply(R"({"Token":"x"})"), {torn, torn, torn, torn, torn, torn, torn}},
        {"an array", matrixReply(R"([["x"]])"), {torn, torn, torn, torn, torn, torn, torn}},
    };
    eachShape(true, needs, shapes);
}

TEST_F(ReplyNeeds, WhatIsLackingIsToldInTheCallsOwnWordsOrByNamingTheCall) {
    const std::string fileWords = "The file was not opened: the bridge's answer holds no text for it.";
    struct Case {
        const char* name;
        bool isMatrix;
        ReplyNeed need;
        std::string body;
        std::string told;
    };
    // The count is judged before the kind in ["a"] for three texts, which reports 1 of 3, whereas
    // ["a",null] has its two values and is faulted for the missing text. With words of its own, a
    // call is answered in them when its first text is missing, even if the list is empty. ["int
    // x;"] has that text, so the shortage of values is told in the general words; likewise the
    // number 7 in place 3 of the four-value case.
    const std::vector<Case> cases = {
        {"no value", false, ReplyNeed::text(), singleReply("[]"), "The answer to \"Get\" holds no value; one was expected."},
        {"too few values", false, ReplyNeed::texts(3), singleReply(R"(["a"])"), "The answer to \"Get\" holds 1 of the 3 values expected."},
        {"a value that is no text", false, ReplyNeed::texts(2), singleReply(R"(["a",null])"),
         "The answer to \"Get\" holds no text where one was expected."},
        // The call's words name its own text; what else is missing is told as it is.
        {"the call's text missing", false, ReplyNeed::values(3, {0}, fileWords), singleReply(R"([null,"k","//"])"),
         fileWords},
        {"no value at all", false, ReplyNeed::values(3, {0}, fileWords), singleReply("[]"), fileWords},
        {"the call's text without the other values", false, ReplyNeed::values(3, {0}, fileWords),
         singleReply(R"(["int x;"])"), "The answer to \"Get\" holds 1 of the 3 values expected."},
        {"a second text missing", false, ReplyNeed::values(4, {0, 3}, fileWords), singleReply(R"(["int x;","k","//",7])"),
         "The answer to \"Get\" holds no text where one was expected."},
        {"a blank token", false, ReplyNeed::token("The server's log-on reply holds no token."), singleReply(R"(["  "])"),
         "The server's log-on reply holds no token."},
        {"an empty list", false, ReplyNeed::list(), singleReply("[]"), "The answer to \"Get\" lists nothing."},
        {"the call's own words", false, ReplyNeed::list("The bridge's answer holds no data types."), singleReply("[1]"),
         "The bridge's answer holds no data types."},
        {"no table", true, ReplyNeed::table(), matrixReply("[]"), "The answer to \"Get\" holds no table."},
        {"one table of two", true, ReplyNeed::tables(2), matrixReply("[" + namedTable("[]") + "]"),
         "The answer to \"Get\" holds 1 of the 2 tables expected."},
        {"columns null", true, ReplyNeed::table(),
         matrixReply(R"([{"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":null,"Rows":[]}])"),
         "The answer to \"Get\" holds a table without columns."},
        {"a column missing", true, ReplyNeed::table({"Id"}), matrixReply("[" + namedTable("[]") + "]"),
         "The answer to \"Get\" holds no column \"Id\"."},
        {"no row", true, ReplyNeed::cellText("text"), matrixReply("[" + namedTable("[]") + "]"), "The answer to \"Get\" holds no row."},
        {"no text in the row", true, ReplyNeed::cellText("text"), matrixReply("[" + namedTable(R"([{"Order":1,"Columns":[]}])") + "]"),
         "The answer to \"Get\" holds no text in its column \"text\"."},
        {"rows without columns", true, ReplyNeed::result(),
         matrixReply(R"([{"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":null,"Rows":[{"Order":1,"Columns":[{"Column":1,"Value":1}]}]}])"),
         "The answer to \"Get\" holds rows without columns to read them by."},
    };
    FakeBridge bridge;
    pointAt(bridge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        call(bridge, c.isMatrix, c.need, c.body, Fate::Refused);
        // ASSERT stops the test here because front() on an empty list is undefined; call has
        // already reported the wrong number but carried on.
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts().front().message, c.told);
    }
    // The debug log names the call and what it lacked.
    const std::vector<std::string> log = debugLog();
    // The line sought stems from the empty list case in the middle of the loop, so the log must
    // reach back over later calls, unlike the alerts, which are cleared before each one.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("lacking: " + std::string(service) + " Get: The answer to \"Get\" lists nothing.") != std::string::npos;
    }));
}

// Ties the readers to the needs: once a need has let a reply through, the matching reader must
// find the value, or a handler would be told Success and then come away empty.
TEST_F(ReplyNeeds, WhatWasNeededIsReadAsTheCheckReadIt) {
    FakeBridge bridge;
    pointAt(bridge);
    // Each value by its place: a value of another kind is none, and moves no other.
    BridgeResponsePtr file = call(bridge, false, ReplyNeed::values(3, {0}), singleReply(R"(["", null, "//"])"), Fate::Taken);
    // An empty text is a value and differs from nullopt, which stands for a place that has no
    // text.
    EXPECT_EQ(replyText(file), std::optional<std::string>(""));
    EXPECT_EQ(replyText(file, 1), std::nullopt);
    // The null in place 1 does not pull this text forward: it is still found at index 2. Index 3
    // lies past the end and gives nullopt as well.
    EXPECT_EQ(replyText(file, 2), std::optional<std::string>("//"));
    EXPECT_EQ(replyText(file, 3), std::nullopt);

    // A list's entries: blank texts are passed over as values of other kinds are.
    BridgeResponsePtr listed =
        call(bridge, false, ReplyNeed::list(), singleReply(R"(["", "Bug", null, " \t", 5, "\u200b", "Task"])"), Fate::Taken);
    EXPECT_EQ(replyList(listed), (std::optional<std::vector<std::string>>{{"Bug", "Task"}}));

    BridgeResponsePtr scripted =
        call(bridge, true, ReplyNeed::cellText("text"),
             matrixReply("[" + namedTable(R"([{"Order":1,"Columns":[{"Column":2,"Value":"CREATE TABLE t"}]}])") + "]"), Fate::Taken);
    EXPECT_EQ(replyCellText(scripted, "text"), std::optional<std::string>("CREATE TABLE t"));
    // The pointer is checked with ASSERT because the next line dereferences it.
    ASSERT_TRUE(replyTable(scripted));
    EXPECT_EQ(replyTable(scripted)->Rows.size(), 1u);

    // A refusal holds nothing to read.
    BridgeResponsePtr refused = call(bridge, false, ReplyNeed::text(), singleReply("[12345]"), Fate::Refused);
    EXPECT_EQ(replyText(refused), std::nullopt);
    // A refusal gives nullopt and not an empty list, so a caller can tell that there was no list
    // to read.
    EXPECT_EQ(replyList(refused), std::nullopt);
}

}  // namespace
