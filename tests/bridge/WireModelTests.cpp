/*
 * Checks how the bridge's model objects map to and from the generic Value and Dictionary form.
 * Rows carry no column names: a cell holds the Order of its column, so every lookup by name goes
 * through the column list passed in with the call. Outgoing objects are filled in, turned into
 * dictionaries and compared with the expected keys, including those left out when unset. Incoming
 * replies are parsed from JSON text, and a malformed one has to raise NSException.
 */
#include <gtest/gtest.h>

#include "bridge/FilterExtended.h"
#include "bridge/MatrixRequest.h"
#include "bridge/MatrixResponse.h"
#include "bridge/ResponseTable.h"
#include "bridge/SingleRequest.h"
#include "bridge/SingleResponse.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSUUID.h"

namespace {

// The order is what cells refer to; it need not match the column's position in a list.
ResponseColumnPtr column(const char* name, const char* header, std::uint64_t order) {
    auto c = std::make_shared<ResponseColumn>();
    c->Name = name;
    c->Header = header;
    c->Order = order;
    return c;
}

ResponseRowColumn cell(std::uint64_t columnOrder, Value value) {
    ResponseRowColumn c;
    c.Column = columnOrder;
    c.Value = std::move(value);
    return c;
}

// The columns are listed with orders 3, 1, 2, so code that took a cell's number for a position in
// the list would pick the wrong column.
TEST(WireModel, RowsFindTheirCellsByColumnOrderWhateverTheirPositions) {
    const std::vector<ResponseColumnPtr> columns = {column("Name", "Caption", 3), column("Size", "Caption", 1), column("Kind", "K", 2)};
    ResponseRow row;
    row.Columns = {cell(1, 42), cell(3, "orders"), cell(9, "stray"), cell(1, 43)};

    // A later cell for the same column wins; stray cells and columns without cells are skipped.
    EXPECT_EQ(row.ToDictionary(columns), (Dictionary{{"Name", "orders"}, {"Size", 43}}));
    EXPECT_EQ(row.GetColumnValue("Size", columns), Value(43));
    // Two ways to get nil: "Kind" has a column but no cell yet, while "size" matches no column
    // because names are case sensitive.
    EXPECT_TRUE(row.GetColumnValue("Kind", columns).isNil());
    EXPECT_TRUE(row.GetColumnValue("size", columns).isNil());

    // Each call takes a different path: "Name" overwrites its cell, "Kind" has none and gets one
    // appended, and "Missing" has no column and is dropped. The four cells therefore become five.
    row.SetColumnValue("Name", "customers", columns);
    row.SetColumnValue("Kind", "view", columns);
    row.SetColumnValue("Missing", "x", columns);
    EXPECT_EQ(row.Columns.size(), 5u);
    EXPECT_EQ(row.GetColumnValue("Name", columns), Value("customers"));
    EXPECT_EQ(row.GetColumnValue("Kind", columns), Value("view"));
    // Writing the other columns leaves the duplicate cells of order 1 as they were, so the later
    // one, 43, still wins.
    EXPECT_EQ(row.GetColumnValue("Size", columns), Value(43));

    ResponseRow empty;
    empty.SetColumnValue("Size", 1, columns);
    ASSERT_EQ(empty.Columns.size(), 1u);
    EXPECT_EQ(empty.Columns[0].Column, 1u);

    ResponseTable table;
    table.Columns = columns;
    // "Name" and "Size" share this header. The first in list order wins, although "Size" has the
    // lower Order.
    EXPECT_EQ(table.columnForHeader("Caption"), "Name");
    EXPECT_FALSE(table.columnForHeader("caption"));
    EXPECT_TRUE(table.isColumnExists("Kind"));
    EXPECT_FALSE(table.isColumnExists("kind"));
}

TEST(WireModel, ATableSentBackCarriesColumnsAndCellsOnly) {
    auto table = std::make_shared<ResponseTable>();
    table->Name = "T";
    table->CurrentPage = 2;
    auto name = column("Name", "Caption", 3);
    name->Length = 64;
    // Set so that the expected value can show it is not sent, like the table's Name and
    // CurrentPage.
    name->Hide = "N";
    // With no Name or Header set, those two keys are left out altogether, while Length still goes
    // as 0.
    auto bare = std::make_shared<ResponseColumn>();
    bare->Order = 4;
    table->Columns = {name, bare};
    auto row = std::make_shared<ResponseRow>();
    row->Order = 7;
    // The nil cell is sent with its Column alone; the "Value" key is dropped and not written as
    // null.
    row->Columns = {cell(3, "x"), cell(4, Value())};
    table->Rows = {row};

    const Value expected = Value::dictionary(
        {{"Columns", Value::array({Value::dictionary({{"Name", "Name"}, {"Header", "Caption"}, {"Length", 64}, {"Order", 3u}}),
                                   Value::dictionary({{"Length", 0}, {"Order", 4u}})})},
         {"Rows", Value::array({Value::dictionary({{"Order", 7u},
                                                   {"Columns", Value::array({Value::dictionary({{"Column", 3u}, {"Value", "x"}}),
                                                                             Value::dictionary({{"Column", 4u}})})}})})}});
    EXPECT_EQ(Value(table->toDictionary()).toJSON(), expected.toJSON());

    // As a single call's parameter it goes as that object; the matrix body keeps parameters as
    // they are, and absent lists differ between the two bodies.
    SingleRequest single;
    single.Type = "T";
    // The table sits second, behind a plain string, so the conversion has to work per parameter
    // and leave "a" in place.
    single.Parameters = std::make_shared<Array>(Array{"a", Value(std::shared_ptr<Object>(table))});
    EXPECT_EQ(single.toDictionary().get("Parameters")[1].toJSON(), expected.toJSON());
    EXPECT_FALSE(single.toDictionary().contains("Method"));
    // A null list still goes out as an empty array here, whereas the unset Method above has no key
    // at all.
    single.Parameters = nullptr;
    EXPECT_EQ(single.toDictionary().get("Parameters"), Value(Array{}));
    MatrixRequest matrix;
    // In the matrix body an absent Parameters list has no key, but an empty Tables list is still
    // sent.
    EXPECT_FALSE(matrix.toDictionary().contains("Parameters"));
    EXPECT_FALSE(matrix.toDictionary().contains("Id"));
    EXPECT_EQ(matrix.toDictionary().get("Tables"), Value(Array{}));
    matrix.Id = "r-9";
    EXPECT_EQ(matrix.toDictionary().get("Id"), Value("r-9"));
}

TEST(WireModel, ASingleReplyTakesItsOwnKeysAndRefusesASuccessThatIsNullOrNoNumber) {
    // Const, because FromDictionary builds a new reply and uses the receiver only to call the
    // method.
    const SingleResponse prototype;
    const auto reply = prototype.FromDictionary(
        Value::fromJSON(R"({"Success":true,"Message":"done","Rows":[{"a":1},2],"Id":"x","Extra":[1]})"));
    EXPECT_TRUE(reply->Success);
    EXPECT_EQ(reply->Message, "done");
    EXPECT_EQ(reply->Rows.size(), 2u);
    EXPECT_EQ(reply->Id, "x");
    EXPECT_FALSE(prototype.Success);  // the receiver is left as it was

    // A missing Success reads as false, and a null Message is accepted; only a Success that is
    // present but unusable raises.
    EXPECT_FALSE(prototype.FromDictionary(Value::fromJSON(R"({"Message":null})"))->Success);
    EXPECT_FALSE(prototype.FromDictionary(Value())->Message);
    // Neither null nor a text (which would read as NO and show the reply's message as an
    // error) is a Success.
    for (const char* text : {R"({"Success":null})", R"({"Success":"x","Message":"1 row(s) returned."})", R"({"Success":[true]})"}) {
        // Caught by hand and not with EXPECT_THROW, so that the reason can be checked for the name
        // of the offending key.
        try {
            prototype.FromDictionary(Value::fromJSON(text));
            ADD_FAILURE() << "read: " << text;
        } catch (const NSException& exception) {
            EXPECT_NE(exception.reason().find("\"Success\""), std::string::npos) << exception.reason();
        }
    }
    EXPECT_THROW(prototype.FromDictionary(Value::fromJSON("[1,2]")), NSException);
}

TEST(WireModel, MatrixRequestPropertiesAreSetByKey) {
    MatrixRequest request;
    auto table = std::make_shared<RequestTable>();
    // The list arrives as generic Objects and must be turned into RequestTable pointers. The same
    // instance has to come out, not a copy.
    request.setValueForKey("Tables", Value(Array{Value(std::shared_ptr<Object>(table))}));
    request.setValueForKey("PageSize", Value(25));
    request.setValueForKey("Id", Value("r-1"));
    ASSERT_EQ(request.Tables.size(), 1u);
    EXPECT_EQ(request.Tables[0], table);
    EXPECT_EQ(request.PageSize, 25);
    EXPECT_EQ(request.Id, "r-1");
    // An element of another type raises and is not skipped, and so does a key the request has no
    // property for.
    EXPECT_THROW(request.setValueForKey("Tables", Value(Array{Value("not a table")})), NSException);
    EXPECT_THROW(request.setValueForKey("Colour", Value(1)), NSException);
}

TEST(WireModel, AnExtendedFilterHasItsOwnIdentifierAndSendsOnlyTheBaseFields) {
    FilterExtended first, second;
    ASSERT_TRUE(first.id && second.id);
    // The text form of a UUID is 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.id->size(), 36u);
    EXPECT_TRUE(NSUUID::fromString(*first.id));
    EXPECT_NE(first.id, second.id);

    // Neither the identifier nor textValue may reach the request. Column, Value and SQL are not
    // set here, yet their keys are expected beside Operator.
    auto filter = std::make_shared<FilterExtended>();
    filter->Operator = "Equal To";
    filter->textValue = "typed";
    auto table = std::make_shared<RequestTable>();
    table->Filters = {filter};
    MatrixRequest request;
    request.Tables = {table};
    const Value sent = request.toDictionary().get("Tables")[0]["Filters"][0];
    EXPECT_EQ(sent.asDictionary().keys(), (std::vector<std::string>{"Column", "Operator", "Value", "SQL"}));
}

}  // namespace
