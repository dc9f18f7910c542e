// A matrix reply read from its text, its rows taken while it is parsed (MatrixResponse::FromJSON),
// ends exactly as the reply parsed whole and then read (FromDictionary): the same tables and
// rows, the same failure, raised at the same point.

#include <gtest/gtest.h>

#include "bridge/MatrixResponse.h"
#include "foundation/JSONConverter.h"
#include "platform/foundation/NSException.h"

namespace {

// What one way of reading left behind, flattened so that two readings can be compared field by
// field. It is filled after a failure as well, because the tables kept up to that point are part
// of what must match.
struct Reading {
    std::string failure;  // the reason raised; "" when the reply was read
    std::string state;    // what the response holds afterwards, as JSON
    std::vector<std::size_t> rows;  // per table
};

// Runs after a normal end and after an exception alike, and takes the tables in their order in the
// response, so rows[i] belongs to response.Tables[i].
Reading summary(const MatrixResponse& response, std::string failure) {
    Reading reading{std::move(failure), {}, {}};
    Array tables;
    for (const auto& table : response.Tables) {
        reading.rows.push_back(table->Rows.size());
        // An absent name is written as null, which keeps it apart from a name that is the empty
        // string.
        tables.emplace_back(Value::dictionary({{"Name", table->Name ? Value(*table->Name) : Value::null()},
                                               {"Pages", Value::array({table->CurrentPage, table->TotalPages})},
                                               {"Content", Value(table->toDictionary())}}));
    }
    const Value state = Value::dictionary({{"Success", response.Success},
                                           {"Message", response.Message ? Value(*response.Message) : Value::null()},
                                           {"Id", response.Id ? Value(*response.Id) : Value::null()},
                                           {"Tables", Value(std::move(tables))}});
    // The state is compared as one JSON text, so a mismatch prints both sides in full. "?" takes
    // its place if the value cannot be written as JSON.
    reading.state = state.toJSON().value_or("?");
    return reading;
}

// The response is declared outside the try, so the catch can still see what it held when the
// exception left FromJSON.
Reading readAsItIsParsed(const std::string& text) {
    MatrixResponse response;
    try {
        response.FromJSON(text);
    } catch (const NSException& exception) {
        return summary(response, exception.reason());
    }
    return summary(response, "");
}

// The parse is inside the try too, so an NSException from either step, parsing or reading the
// dictionary, ends up as the failure.
Reading readWhole(const std::string& text) {
    MatrixResponse response;
    try {
        response.FromDictionary(JSONConverter::FromJSON(text));
    } catch (const NSException& exception) {
        return summary(response, exception.reason());
    }
    return summary(response, "");
}

// The part that the expected failures share. The cases append the rest, and the reason is compared
// in full, so a change of wording must be made here or in the cases as well.
const std::string unreadable = "The bridge's reply cannot be read: ";

// Pastes rows in as raw JSON, so the caller supplies the brackets, or something that is no list to
// provoke a failure. "Rows" comes last, after the page keys and the columns. Passing more replaces
// both page keys, so it has to name each one the table still needs.
std::string table(const std::string& rows, const std::string& more = R"("CurrentPage":1,"TotalPages":1)") {
    return R"({"Name":"T",)" + more + R"(,"Columns":[{"Name":"A","Order":1},{"Name":"B","Order":2}],"Rows":)" + rows + "}";
}

// Pastes cells in as raw JSON too. row(3) gives {"Order":3,"Columns":[...]} with "a" in column 1
// and 2 in column 2, matching the columns A and B that table() declares.
std::string row(int order, const std::string& cells = R"([{"Column":1,"Value":"a"},{"Column":2,"Value":2}])") {
    return R"({"Order":)" + std::to_string(order) + R"(,"Columns":)" + cells + "}";
}

// Each text is read both ways. The reading taken while parsing is held against the figures written
// in the case, then against the whole reading, so an error shared by both ways still shows.
TEST(MatrixReplyReading, RowsTakenWhileParsingEndAsTheWholeReplyRead) {
    struct Case {
        const char* what;
        std::string text;
        std::string failure;  // "" when the reply is read
        // The row counts of the tables the response must hold afterwards, also after a failure.
        // {2} with a failure means the first table was kept and the failing one was not; {} means
        // no table was kept.
        std::vector<std::size_t> rows;
    };
    // Two rows without brackets, so cases can add more around them. The second lists its cells in
    // reverse column order, with a null value and a value that has a "Rows" key of its own, which
    // must not be taken for the rows of the table.
    const std::string good = row(1) + "," + row(2, R"([{"Column":2,"Value":null},{"Column":1,"Value":{"Rows":[1,2]}}])");
    // Several texts hold two faults, with the one to be reported placed later. In "a table's own
    // keys fail before its rows" the bad row comes first in the text, yet the missing
    // "CurrentPage" is the reason expected. A reader that raises a row's fault as soon as it meets
    // it would fail these cases. Where a key is repeated, the last one counts, even if it is null.
    const std::vector<Case> cases = {
        {"two tables", R"({"Success":true,"Message":"m","Id":"r","Tables":[)" + table("[" + good + "]") + "," + table("[" + row(3) + "]") + "]}",
         "", {2, 1}},
        {"no tables", R"({"Success":false,"Message":"nothing"})", "", {}},
        {"not an object", R"([{"Tables":[]}])", "", {}},
        {"a later Rows replaces the earlier", R"({"Tables":[{"Name":"T","Rows":[)" + good + R"(],"CurrentPage":1,"TotalPages":1,"Rows":[)" +
                                                  row(9) + "]}]}",
         "", {1}},
        {"a later null Rows leaves none", R"({"Tables":[{"Name":"T","Rows":[)" + good + R"(],"CurrentPage":1,"TotalPages":1,"Rows":null}]})",
         "", {0}},
        {"a later Tables replaces the earlier", R"({"Tables":[)" + table("[" + good + "]") + "," + table("[]") + R"(],"Tables":[)" +
                                                    table("[" + row(5) + "]") + "]}",
         "", {1}},
        {"Tables elsewhere are no reply tables", R"({"Extra":{"Tables":[{"Rows":[1]}]},"Tables":[)" + table("[" + good + "]") + "]}", "", {2}},
        {"a table's own keys fail before its rows", R"({"Tables":[{"Rows":[{"Columns":[]}],"Name":"T","TotalPages":1}]})",
         unreadable + "the key \"CurrentPage\" of a table is missing or null.", {}},
        {"an earlier table's rows fail before a later table", R"({"Success":true,"Tables":[)" + table("[" + row(1) + R"(,{"Columns":[]}])") +
                                                                  R"(,{"Name":"T"}]})",
         unreadable + "the key \"Order\" of a row is missing or null.", {}},
        {"the tables before a failing one are kept", R"({"Tables":[)" + table("[" + good + "]") + "," + table(R"([1])") + "]}",
         unreadable + "a row is not a JSON object.", {2}},
        {"the reply's keys fail before its tables", R"({"Tables":[)" + table(R"([{"Columns":[]}])") + R"(],"Success":null})",
         unreadable + "the key \"Success\" of the reply is missing or null.", {}},
        {"the first bad row of a table", R"({"Tables":[)" + table("[" + row(1) + "," + row(2, R"([{"Column":1,"Colour":"red"}])") + "," +
                                             R"({"Columns":[]}])") + "]}",
         unreadable + "\"Colour\" is not a key of a cell.", {}},
        {"a null column", R"({"Tables":[)" + table("[" + row(1, R"([{"Column":null}])") + "]") + "]}",
         unreadable + "the key \"Column\" of a cell is missing or null.", {}},
        {"a column that is text", R"({"Tables":[)" + table("[" + row(1, R"([{"Value":1,"Column":"7"}])") + "]") + "]}",
         unreadable + "the value of \"Column\" in a cell is not of its type.", {}},
        {"numbers of other kinds for a column", R"({"Tables":[)" + table("[" + row(1, R"([{"Column":2.0},{"Column":true}])") + "]") + "]}",
         "", {1}},
        // Numbers past what the screens count to are read as the largest they take; cells still
        // find their columns.
        {"pages and column numbers past the largest",
         R"({"Tables":[{"Name":"T","CurrentPage":9223372036854775808,"TotalPages":1e300,"Columns":[{"Name":"A","Order":9223372036854775807}],)"
         R"("Rows":[{"Order":18446744073709551615,"Columns":[{"Column":9223372036854775807,"Value":"a"}]}]}]})",
         "", {1}},
        {"a negative page count", R"({"Tables":[)" + table("[]", R"("CurrentPage":1,"TotalPages":-5)") + "]}",
         unreadable + "the value of \"TotalPages\" in a table is not of its type.", {}},
        {"a negative column number", R"({"Tables":[{"Name":"T","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"A","Order":-1}]}]})",
         unreadable + "the value of \"Order\" in a column is not of its type.", {}},
        {"a negative cell column", R"({"Tables":[)" + table("[" + row(1, R"([{"Column":-2}])") + "]") + "]}",
         unreadable + "the value of \"Column\" in a cell is not of its type.", {}},
        {"a row number that is text", R"({"Tables":[)" + table(R"([{"Order":"1","Columns":[]}])") + "]}",
         unreadable + "the value of \"Order\" in a row is not of its type.", {}},
        {"a Success that is text", R"({"Success":"x","Message":"1 row(s) returned.","Tables":[]})",
         unreadable + "the value of \"Success\" in the reply is not of its type.", {}},
        {"a cell that is no object", R"({"Tables":[)" + table("[" + row(1, "[7]") + "]") + "]}", unreadable + "a cell is not a JSON object.", {}},
        {"cells that are no list", R"({"Tables":[)" + table("[" + row(1, R"("none")") + "]") + "]}", unreadable + "\"Columns\" is not a list.",
         {}},
        {"rows that are no list", R"({"Tables":[)" + table(R"({"Order":1})") + "]}", unreadable + "\"Rows\" is not a list.", {}},
        {"a table that is no object", R"({"Tables":[[]]})", unreadable + "a table is not a JSON object.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading parsed = readAsItIsParsed(c.text);
        const Reading whole = readWhole(c.text);
        // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
        EXPECT_EQ(parsed.failure, c.failure);
        EXPECT_EQ(parsed.rows, c.rows);
        EXPECT_EQ(parsed.failure, whole.failure);
        EXPECT_EQ(parsed.state, whole.state);
    }
}

// The case table above compares row counts and the two readings with each other; this test pins
// the actual numbers that oversized input turns into.
TEST(MatrixReplyReading, NumbersPastWhatTheScreensCountToAreReadAsTheLargestTheyTake) {
    MatrixResponse response;
    // The adjacent literals join into one text. 9223372036854775808 is one more than a signed
    // 64-bit integer holds, and 1e300 is beyond any 64-bit integer, so neither can simply be
    // converted.
    response.FromJSON(R"({"Success":true,"Tables":[{"Name":"T","CurrentPage":9223372036854775808,"TotalPages":1e300,)"
                      R"("Columns":[{"Name":"A","Order":9223372036854775807,"Length":18446744073709551615},{"Name":"B","Order":3}],)"
                      R"("Rows":[{"Order":9223372036854775807,"Columns":[{"Column":9223372036854775807,"Value":"a"},{"Column":3,"Value":"b"}]}]}]})");
    ASSERT_EQ(response.Tables.size(), 1u);
    const ResponseTable& table = *response.Tables[0];
    // Page numbers stop at 2147483647, the largest signed 32-bit value, whether they were sent as
    // an integer or as a floating-point number.
    EXPECT_EQ(table.CurrentPage, 2147483647u);
    EXPECT_EQ(table.TotalPages, 2147483647u);
    ASSERT_EQ(table.Columns.size(), 2u);
    // Orders and lengths have a higher limit than pages: 2 to the power 53, which is
    // 9007199254740992. Both 9223372036854775807 and 18446744073709551615 come down to it.
    EXPECT_EQ(table.Columns[0]->Order, std::uint64_t(1) << 53);
    EXPECT_EQ(table.Columns[0]->Length, std::uint64_t(1) << 53);
    ASSERT_EQ(table.Rows.size(), 1u);
    EXPECT_EQ(table.Rows[0]->Order, std::uint64_t(1) << 53);
    // The cell's column number and the order of column A are both cut to the same limit, so they
    // still match. Limiting just one of them would lose the value.
    EXPECT_EQ(table.Rows[0]->GetColumnValue("A", table.Columns), Value("a"));
    // Column 3 is below the limit and keeps its number, so B is not confused with the limited
    // column beside it.
    EXPECT_EQ(table.Rows[0]->GetColumnValue("B", table.Columns), Value("b"));
}

}  // namespace
