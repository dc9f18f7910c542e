// The table designers: what they load in each mode and module, the column form, the checks
// and cells of a saved column, the local removal and the script sent to the bridge.

#include <gtest/gtest.h>

#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormRadioElement.h"
#include "tests/Controller/LookupFailureTesting.h"
#include "tests/Controller/TableDesigner/TableDesignerTesting.h"

namespace {

// These two values play a double part. openDesigner stores them as the tables list's last clicked
// button, which sets whether the designer opens for a new or an existing table. Tests also store
// them on the designer's own data controller, where they decide whether saveRow appends a row or
// rewrites the selected one.
constexpr std::uint64_t kAdd = 1;
constexpr std::uint64_t kEdit = 2;

// Turns a radio element's items into plain strings in their order, so that an expected type list
// can be written as literals and a mismatch in order fails as well as one in content.
std::vector<std::string> texts(const Array& items) {
    std::vector<std::string> found;
    for (const Value& item : items) found.push_back(item.stringValue());
    return found;
}

// Opens the designer in both modes of the three modules and checks the title, the name field and
// the one column request. It then adds a row and redraws: a second fetch would show up both as
// another request and as a row count back at its old value.
TEST_F(TableDesignerTest, LoadsTheColumnsOfTheModeOnce) {
    struct Case {
        std::string name;
        DesignerChain chain;
        std::uint64_t mode;
        std::string title;
        std::string tableName;
        std::string method;
        Array parameters;
        std::size_t rows;
    };
    // In add mode the column request still goes out, with empty strings where the table and schema
    // would stand, and the reply holds no rows. SQL Server sends the database as a third parameter
    // in both modes, so its add case expects {"", "", "Sales"}, while MySQL and Oracle send two
    // parameters.
    const std::vector<Case> cases = {
        {"SQL Server add", sqlServerChain(), kAdd, "Add Table", "", "GetColumns", {"", "", "Sales"}, 0},
        {"SQL Server edit", sqlServerChain(), kEdit, "Edit Table", "Orders", "GetColumns", {"Orders", "dbo", "Sales"}, 3},
        {"MySQL add", mySqlChain(), kAdd, "Add Table", "", "Columns", {"", ""}, 0},
        {"MySQL edit", mySqlChain(), kEdit, "Edit Table", "customers", "Columns", {"customers", "shop"}, 3},
        {"Oracle add", oracleChain(), kAdd, "Add Table", "", "Columns", {"", ""}, 0},
        {"Oracle edit", oracleChain(), kEdit, "Edit Table", "EMP", "Columns", {"EMP", "SCOTT"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bridge's record outlives a case, and both the wait in openDesigner and the size
        // checks below count from its start. Left uncleared, the second SQL Server case would find
        // two GetColumns calls instead of one.
        bridge.clearRequests();
        ASSERT_TRUE(openDesigner(c.chain, c.mode));
        EXPECT_EQ(designer->title(), c.title);
        EXPECT_EQ(designer->table()->text(), c.tableName);
        // The table name can be typed for a new table and is locked for an existing one, where the
        // script has to name the table that was opened.
        EXPECT_EQ(designer->table()->isEnabled(), c.mode == kAdd);
        const std::vector<Value> calls = sent(c.method);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["Type"], Value(c.chain.design->bridgeType));
        EXPECT_EQ(calls[0]["PageSize"], Value(-1));
        EXPECT_EQ(afterToken(calls[0]), c.parameters);
        ASSERT_TRUE(data()->table());
        EXPECT_EQ(data()->count(), c.rows);

        // Later loads (a redraw, a return from Query Studio) keep the list as edited.
        ASSERT_TRUE(data()->saveRow(column("added", std::string(c.chain.design == &TableDesign::oracle() ? "DATE" : "int"))));
        // The redraw runs the load path again with a local row in the list. For "Orders" the 3
        // loaded rows became 4 with "added"; a fresh fetch would bring the count back to 3 and
        // lose the person's edits.
        designer->refreshView();
        driver->settle();
        EXPECT_EQ(sent(c.method).size(), 1u);
        EXPECT_EQ(data()->count(), c.rows + 1);
        EXPECT_EQ(designer->title(), c.title);
    }
    // The designer on the device here is the one the last case left behind, Oracle in edit mode,
    // which is what the picture's name says. Reordering the cases changes what is pictured.
    driver->snap("designer-oracle-edit-loaded.png");
}

// The tables lists open their designer through the module's segue.
TEST_F(TableDesignerTest, EachSegueLeadsToItsModulesDesigner) {
    auto source = std::make_shared<UIViewController>();
    // Walks the designs from TableDesign::all() instead of a list written here, so a design added
    // there is checked too, provided its segue and application are registered.
    for (const TableDesign& design : TableDesign::all()) {
        SCOPED_TRACE(design.segue);
        auto destination = std::dynamic_pointer_cast<TableDesignerViewController>(
            UIStoryboard::mainStoryboard()->segueWithIdentifier(design.segue, source)->destinationViewController());
        ASSERT_TRUE(destination);
        // Compares addresses, not contents. The designs are shared objects handed out by
        // reference, and the other tests here tell modules apart the same way, so a copy held by
        // the designer would break those comparisons as well.
        EXPECT_EQ(&destination->design(), &design);
        EXPECT_EQ(TableDesign::forApplication(design.application), &design);
    }
}

// A person reaches the designer through the tables screen's add and edit, and drops a table
// through its remove: each module's tables screen must offer them (one button, 30, for all three).
TEST_F(TableDesignerTest, EachTablesScreenOffersAddEditAndRemove) {
    for (const DesignerChain& chain : {sqlServerChain(), mySqlChain(), oracleChain()}) {
        SCOPED_TRACE(chain.design->tablesScreen);
        // The chain helpers spell the screen's name by hand while the design carries its own. This
        // ties the two together, so that the chains used by the other tests cannot drift from the
        // screen the application opens.
        EXPECT_EQ(chain.tables.screen, chain.design->tablesScreen);
        ParentPtr context = rows.chain({{chain.servers, {}}, chain.context});
        ScreenDataPtr screen = delegate()->GetScreen(chain.design->tablesScreen, context);
        // Both the screen and its button bits must exist before the bit is read, as getBit is
        // called through the pointer below.
        ASSERT_TRUE(screen && screen->buttonBits);
        rows.keep(screen);
        EXPECT_TRUE(screen->buttonBits->getBit(30));
    }
}

// For a new table the schema is chosen in a picker filled from the bridge; for an existing one it
// stands in a disabled text field. The expected schema is optional because an empty schema list
// leaves the picker in place with nothing selected. The checks after the loop run on the last
// case's designer, the edit of "Orders" in "Sales".
TEST_F(TableDesignerTest, SqlServerSchemaPickerOrField) {
    struct Case {
        std::string database;
        std::uint64_t mode;
        std::optional<std::string> schema;
        bool picker;
        // The schemas' reply instead of the fixture's.
        std::optional<std::string> reply = std::nullopt;
    };
    // "Archive" expects "hr" where "Sales" expects "dbo", which shows that the selection comes
    // from the database's own schemas and is not a fixed default.
    for (const Case& c : std::vector<Case>{{"Sales", kAdd, "dbo", true},
                                           {"Archive", kAdd, "hr", true},
                                           {"Empty", kAdd, std::nullopt, true},
                                           // No table at all: no schema either, and no failure.
                                           {"Sales", kAdd, std::nullopt, true, R"({"Success": true, "Message": null, "Tables": []})"},
                                           {"Sales", kEdit, "dbo", false}}) {
        SCOPED_TRACE(c.database + (c.mode == kAdd ? " add" : " edit") + (c.reply ? " without a table" : ""));
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        // The override answers one call and is then used up, so the "Sales" edit case that follows
        // gets the fixture's schemas again.
        if (c.reply) bridge.setOverrideFor("Dornvale.Bridge.Sql.Schema, Dornvale.Bridge.Sql", "GetSecuritySchemas", {.body = *c.reply, .times = 1});
        ASSERT_TRUE(openDesigner(sqlServerChain(c.database), c.mode));
        // The streamed text is evaluated only when the expectation fails, that is when there is at
        // least one alert, so front() is not called on an empty list.
        EXPECT_TRUE(alerts().empty()) << alerts().front().message;
        const std::vector<Value> calls = sent("GetSecuritySchemas");
        // The schemas are asked for in edit mode too, although no picker is shown there. That is
        // the second request openDesigner waits for when a design has a schema.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["PageSize"], Value(-1));
        EXPECT_EQ(afterToken(calls[0]), Array{Value(c.database)});
        EXPECT_EQ(designer->selectedSchema(), c.schema);
        EXPECT_EQ(bool(designer->schemaPickerView()), c.picker);
        // Exactly one of the two controls exists at a time. Code that reads the schema control has
        // to check which one is there, as the next line does before asking whether the field is
        // enabled.
        EXPECT_EQ(bool(designer->textSchema()), !c.picker);
        if (designer->textSchema()) { EXPECT_FALSE(designer->textSchema()->isEnabled()); }
        // A redraw must not ask for the schemas again; the count below stays at 1, in the case
        // with an empty reply as well.
        designer->refreshView();
        driver->settle();
        EXPECT_EQ(sent("GetSecuritySchemas").size(), 1u);
    }
    // The name field is the screen's one text field, with the keyboard bar.
    EXPECT_EQ(designer->getTextFields(), std::vector<UIViewPtr>{designer->table()});
    EXPECT_TRUE(designer->table()->inputAccessoryView());
    // The grid sits under the header.
    EXPECT_EQ(designer->gridCollectionView()->frame().origin.y, TableDesignerViewController::headerHeight());
}

// Opens the add form and then the edit form in each module. The form's sections, type list and
// size depend on the design; the type list is fetched for the first form and reused by the second.
TEST_F(TableDesignerTest, ColumnFormOffersTheModulesFieldsAndTypes) {
    struct Case {
        DesignerChain chain;
        std::string typesMethod;
        std::vector<std::string> fields;
        std::vector<std::string> types;
    };
    // Oracle's form has eight fields where the others have nine, since its design has no identity
    // column. The same flag is labelled "Identity" for SQL Server and "Auto Increment" for MySQL.
    // "None" heads each type list.
    const std::vector<Case> cases = {
        {sqlServerChain(), "GetSqlDataTypes",
         {"Name", "Type", "Length", "Precision", "Scale", "Nullable", "Primary Key", "Identity", "Default"},
         {"None", "bigint", "int", "nvarchar", "datetime2"}},
        {mySqlChain(), "DataTypes",
         {"Name", "Type", "Length", "Precision", "Scale", "Nullable", "Primary Key", "Auto Increment", "Default"},
         {"None", "int", "varchar", "timestamp", "text"}},
        {oracleChain(), "DataTypes", {"Name", "Type", "Length", "Precision", "Scale", "Nullable", "Primary Key", "Default"},
         {"None", "NUMBER", "VARCHAR2", "DATE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.design->application);
        bridge.clearRequests();
        // Edit mode is used although the first form adds a column, because the second half of the
        // case needs an existing row to select.
        ASSERT_TRUE(openDesigner(c.chain, kEdit));
        auto form = openColumnForm("add:");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->className(), c.chain.design->formController);
        EXPECT_EQ(form->root()->title(), "Add Column");
        EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{c.fields, {"Save"}}));
        EXPECT_EQ(form->popupContentSize(), (CGSize{600, 570}));
        auto type = element<FormRadioElement>(*form, "Type");
        ASSERT_TRUE(type);
        EXPECT_EQ(texts(type->items()), c.types);
        // A new column starts on "None" at index 0. Saving with that choice is refused as an
        // invalid type, so the person has to pick one.
        EXPECT_EQ(type->selected(), 0);
        const std::vector<Value> calls = sent(c.typesMethod);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(afterToken(calls[0]), Array{});
        if (c.chain.design == &TableDesign::sqlServer()) driver->snap("designer-column-form.png");
        // On the iPad the form is a popup over the designer and has to be closed before the next
        // one is opened.
        designer->dismissPopup();
        driver->settle();

        // The types come once per designer.
        select(c.chain.design == &TableDesign::sqlServer() ? "Customer" : c.chain.design == &TableDesign::mySql() ? "email" : "ENAME");
        form = openColumnForm("edit:");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->root()->title(), "Edit Column");
        // Two forms have been opened by now and the count is still 1: the data controller keeps
        // the types of the first successful lookup for as long as the designer lives.
        EXPECT_EQ(sent(c.typesMethod).size(), 1u);
        designer->dismissPopup();
        driver->settle();
    }
}

// The types are asked before the form is built, the designer busy meanwhile.
TEST_F(TableDesignerTest, ColumnFormWaitsBusyForTheTypes) {
    ASSERT_TRUE(openDesigner(sqlServerChain(), kEdit));
    // A held reply stays back until releaseHeld is called, which gives the test a moment between
    // request and answer in which to look at the designer. It is set after opening, so the column
    // and schema loads are not concerned.
    bridge.setOverrideFor(TableDesign::sqlServer().bridgeType, "GetSqlDataTypes", FakeBridge::Override{.held = true, .times = 1});
    // Clearing the last form first makes the null check below mean that this press opened nothing
    // yet. The selector is performed directly, because openColumnForm would wait for a form that
    // cannot come while the reply is held.
    designer->dataController()->setLastDetailViewController(nullptr);
    performSelector(*designer->dataController(), "add:", Value());
    ASSERT_TRUE(runUntil([&] { return designer->hudCount() == 1; }));
    EXPECT_FALSE(designer->dataController()->lastDetailViewController()) << "no form before the types";
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return designer->dataController()->lastDetailViewController() != nullptr; }));
    // The busy indicator must be gone by the time the form exists. A count left at 1 would keep
    // waitForReplies, which wants 0, from ever finishing.
    EXPECT_EQ(designer->hudCount(), 0u);
}

// A type lookup that failed in any way opens no column form, in each module and on either
// device: the person reads the failure once, the designer is as it was and not busy, and the
// next try asks again and opens the form with the types the bridge then gives.
TEST_F(TableDesignerTest, AFailedTypeLookupOpensNoFormAndTheNextTryAsksAgain) {
    struct Case {
        DesignerChain chain;
        LookupFailure failure;
        std::string device;
    };
    // Further down the entries are picked by index, so these lists must keep at least two and four
    // entries, and their order decides which failure a module is tried with.
    const std::vector<LookupFailure> failures = lookupFailures();
    const std::vector<LookupFailure> listless = listlessSuccesses("The bridge's answer holds no data types.");
    std::vector<Case> cases;
    // SQL Server on the iPad goes through the whole set of failures. The other modules and the
    // phone get a sample, which is enough to show that the handling does not depend on the design
    // or the device.
    for (const LookupFailure& failure : failures) cases.push_back({sqlServerChain(), failure, "ipad"});
    for (const LookupFailure& failure : listless) cases.push_back({sqlServerChain(), failure, "ipad"});
    cases.push_back({sqlServerChain(), failures[0], "iphone"});
    cases.push_back({mySqlChain(), failures[1], "ipad"});
    cases.push_back({mySqlChain(), listless[0], "ipad"});
    cases.push_back({oracleChain(), failures[0], "iphone"});
    cases.push_back({oracleChain(), listless[3], "ipad"});
    // Gives the list expected once the lookup succeeds, "None" included. Designs are matched by
    // address and SQL Server is the remaining case, so a fourth module would get its list until a
    // branch is added.
    const auto typesOf = [](const TableDesign& design) -> std::vector<std::string> {
        if (&design == &TableDesign::mySql()) return {"None", "int", "varchar", "timestamp", "text"};
        if (&design == &TableDesign::oracle()) return {"None", "NUMBER", "VARCHAR2", "DATE"};
        return {"None", "bigint", "int", "nvarchar", "datetime2"};
    };
    for (const Case& c : cases) {
        const TableDesign& design = *c.chain.design;
        SCOPED_TRACE(design.application + ", " + c.failure.name + " on " + c.device);
        ASSERT_TRUE(openDesigner(c.chain, kEdit, c.device));
        MessageHelper::recorder().clear();
        // Cleared after opening, so the requests counted later are the type lookups alone: one
        // that failed and one that worked.
        bridge.clearRequests();
        bridge.setOverrideFor(design.bridgeType, design.dataTypesMethod, c.failure.override);
        const std::size_t columns = data()->count();
        designer->dataController()->setLastDetailViewController(nullptr);
        // Uses press and its own wait instead of openColumnForm, which reports a failure when no
        // form opens. Here the absence of a form is the expected result.
        press("add:");
        // Waits for three things together: the alert is up, the bridge has answered what it was
        // sent, and the designer is no longer busy. Stopping at the alert alone could run the
        // checks below before a late form or indicator had its chance to appear.
        ASSERT_TRUE(runUntil([&] { return !alerts().empty() && bridge.answeredAll() && designer->hudCount() == 0; }));
        driver->settle();
        expectToldOnceInWords(c.failure);
        EXPECT_FALSE(designer->dataController()->lastDetailViewController()) << "a form was built";
        // A form is a popup on the iPad and a pushed screen on the phone, so this line and the
        // next are both needed to rule it out on either device.
        EXPECT_FALSE(designer->popupController()) << "a form was presented";
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "a form was pushed";
        EXPECT_EQ(designer->hudCount(), 0u);
        // The toolbar must take taps again, otherwise the person could not make the second try
        // that follows.
        EXPECT_TRUE(navigation->toolbar()->isUserInteractionEnabled());
        EXPECT_EQ(data()->count(), columns);
        EXPECT_FALSE(data()->dataTypes()) << "nothing kept of the failed lookup";
        EXPECT_TRUE(driver->pressAlertButton("OK"));

        auto form = openColumnForm("add:");
        ASSERT_TRUE(form);
        auto type = element<FormRadioElement>(*form, "Type");
        ASSERT_TRUE(type);
        EXPECT_EQ(texts(type->items()), typesOf(design));
        // The count of 2 proves that the failure was not remembered as an answer. Had an empty
        // list been kept, the second form would open without asking and the count would stay at 1.
        EXPECT_EQ(sent(design.dataTypesMethod).size(), 2u);
        // The recorder was not cleared between the tries, so this 1 is the first failure's alert
        // and shows that the successful try told nothing.
        EXPECT_EQ(alerts().size(), 1u);
        designer->dismissPopup();
        // Dismissing a popup does not take a pushed form off the stack, so on the phone it is
        // popped here. On the iPad the stack holds the designer alone and the condition is false.
        if (navigation->viewControllers().size() > 1) navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

// An edited column has a type of its own: when the server's types did not come (the failure
// told once), its form offers that type alone beside "None", chosen, and saves the column with
// it. Nothing of the failure is kept: the next form asks for the types again.
TEST_F(TableDesignerTest, AnEditedColumnWhoseTypesDidNotComeKeepsItsOwnType) {
    struct Case {
        DesignerChain chain;
        std::string column;
        std::string type;
        LookupFailure failure;
        std::string device;
    };
    const std::vector<LookupFailure> failures = lookupFailures();
    const std::vector<LookupFailure> listless = listlessSuccesses("The bridge's answer holds no data types.");
    // "Placed" has the type datetimeoffset, which is missing even from the list the server gives
    // on success. The form must therefore take the type from the edited row and not look it up in
    // a list.
    const std::vector<Case> cases = {
        {sqlServerChain(), "Customer", "nvarchar", failures[0], "ipad"},
        {sqlServerChain(), "Placed", "datetimeoffset", failures[3], "ipad"},
        {sqlServerChain(), "Customer", "nvarchar", listless[1], "iphone"},
        {mySqlChain(), "email", "varchar", listless[0], "ipad"},
        {oracleChain(), "ENAME", "VARCHAR2", failures[1], "ipad"},
    };
    for (const Case& c : cases) {
        const TableDesign& design = *c.chain.design;
        SCOPED_TRACE(design.application + ", " + c.column + ", " + c.failure.name + " on " + c.device);
        ASSERT_TRUE(openDesigner(c.chain, kEdit, c.device));
        MessageHelper::recorder().clear();
        bridge.clearRequests();
        bridge.setOverrideFor(design.bridgeType, design.dataTypesMethod, c.failure.override);
        select(c.column);
        // Unlike add, edit does open its form after a failed lookup, because the row supplies one
        // usable type. openColumnForm can therefore be used here, with its wait for the form.
        auto form = openColumnForm("edit:");
        ASSERT_TRUE(form);
        expectToldOnceInWords(c.failure);
        EXPECT_EQ(form->root()->title(), "Edit Column");
        auto type = element<FormRadioElement>(*form, "Type");
        ASSERT_TRUE(type);
        // For "Customer" the list is {"None", "nvarchar"}: two entries, with the column's own type
        // selected. Falling back to "None" would make a plain rename fail the type check.
        EXPECT_EQ(texts(type->items()), (std::vector<std::string>{"None", c.type}));
        EXPECT_EQ(type->selectedItem(), Value(c.type));
        EXPECT_FALSE(data()->dataTypes()) << "nothing kept of the failed lookup";
        EXPECT_TRUE(driver->pressAlertButton("OK"));
        // Forgets the lookup's alert, so that the empty check after saving speaks for the save
        // alone.
        MessageHelper::recorder().clear();

        typeInto(*form, "Name", c.column + "_renamed");
        form->onSave(Value());
        driver->settle();
        EXPECT_TRUE(alerts().empty());
        // Finding the row under its new name shows that the save rewrote the list; rowNamed
        // returns null when no name matches.
        ResponseRowPtr row = rowNamed(c.column + "_renamed");
        ASSERT_TRUE(row);
        EXPECT_EQ(cellOf(row, design.typeCell), Value(c.type));
        EXPECT_FALSE(designer->popupController()) << "the form closed";
        if (navigation->viewControllers().size() > 1) navigation->popToViewController(designer.get(), false);
        driver->settle();

        // The row has to be selected by its new name, as "Customer" is now "Customer_renamed" in
        // the list.
        select(c.column + "_renamed");
        form = openColumnForm("edit:");
        ASSERT_TRUE(form);
        // The first form came from a failed lookup and nothing was cached, so this form sends the
        // second request. From here on the types are kept and a further form would not ask.
        EXPECT_EQ(sent(design.dataTypesMethod).size(), 2u);
        EXPECT_TRUE(data()->dataTypes()) << "the types that came are kept";
        designer->dismissPopup();
        if (navigation->viewControllers().size() > 1) navigation->popToViewController(designer.get(), false);
        driver->settle();
    }
}

// An edited column whose type the server does not list keeps it: the list ends with it, chosen.
TEST_F(TableDesignerTest, EditedColumnShowsItsValuesAndKeepsAnUnlistedType) {
    // "Placed" is used because its type is not in the server's list and its precision, scale and
    // default are filled, so a value lost between row and form would be seen.
    ASSERT_TRUE(openDesigner(sqlServerChain(), kEdit));
    select("Placed");
    auto form = openColumnForm("edit:");
    ASSERT_TRUE(form);
    auto type = element<FormRadioElement>(*form, "Type");
    ASSERT_TRUE(type);
    EXPECT_EQ(texts(type->items()), (std::vector<std::string>{"None", "bigint", "int", "nvarchar", "datetime2", "datetimeoffset"}));
    EXPECT_EQ(type->selectedItem(), Value("datetimeoffset"));
    // The form writes its values under the keys its elements are bound to, which are the member
    // names of TableColumn and not the module's cell names: "nullable" here, "IsNullable" in the
    // row.
    Value values = Value(Dictionary());
    form->root()->fetchValueUsingBindingsIntoObject(values);
    EXPECT_EQ(values["name"], Value("Placed"));
    // Read as doubles, so the comparison does not hang on whether the form gives a whole or a
    // fractional number.
    EXPECT_EQ(values["precision"].doubleValue(), 34);
    EXPECT_EQ(values["scale"].doubleValue(), 7);
    EXPECT_EQ(values["nullable"], Value(false));
    EXPECT_EQ(values["defaultvalue"], Value("(sysdatetimeoffset())"));

    // Saved through the form's button: renamed, the other cells as the form had them.
    typeInto(*form, "Name", "PlacedAt");
    // The switch holds a boolean, while the cell takes the module's word for it: true becomes
    // "Yes" in "IsNullable" below.
    element<FormBooleanElement>(*form, "Nullable")->setBoolValue(true);
    form->onSave(Value());
    driver->settle();
    EXPECT_TRUE(alerts().empty());
    ResponseRowPtr row = rowNamed("PlacedAt");
    ASSERT_TRUE(row);
    EXPECT_EQ(cellOf(row, "Type"), Value("datetimeoffset"));
    EXPECT_EQ(cellOf(row, "Precision"), Value(34));
    EXPECT_EQ(cellOf(row, "IsNullable"), Value("Yes"));
    // The form has no collation field. The cell is still there with its empty text, which shows
    // that editing writes into the existing row and leaves alone the cells the form does not know.
    EXPECT_EQ(cellOf(row, "Collation"), Value(""));
    EXPECT_FALSE(designer->popupController()) << "the form closed";
}

// Saving checks the name, then whether it is already used, then the type, and shows the findings
// in that order in one alert, joined by a line break. A name that is invalid is not also reported
// as a duplicate. The cases share one designer, so a row saved by one case is there for the next.
TEST_F(TableDesignerTest, SavingAColumnChecksNameDuplicateAndTypeInOrder) {
    ASSERT_TRUE(openDesigner(sqlServerChain(), kEdit));
    select("Customer");
    struct Case {
        std::string name;
        std::uint64_t button;
        Value column;
        std::string message;  // "" when the save passes
    };
    // The duplicate check is case sensitive: "orderid" is accepted beside "OrderId". When editing,
    // the selected row is left out of the comparison, so "Customer" may keep its name but may not
    // become "OrderId".
    const std::vector<Case> cases = {
        {"empty name and None", kAdd, column("", std::string("None")),
         "Column Name is invalid.\r\nColumn Type is invalid."},
        {"no name, no type", kAdd, column(std::nullopt, std::nullopt), "Column Name is invalid.\r\nColumn Type is invalid."},
        {"control character", kAdd, column(std::string("bad\tname"), std::string("int")), "Column Name is invalid."},
        {"new column, used name", kAdd, column(std::string("OrderId"), std::string("int")), "Duplicate Column."},
        {"used name and None", kAdd, column(std::string("OrderId"), std::string("None")),
         "Duplicate Column.\r\nColumn Type is invalid."},
        {"names compare exactly", kAdd, column(std::string("orderid"), std::string("int")), ""},
        {"edit renamed onto another", kEdit, column(std::string("OrderId"), std::string("int")), "Duplicate Column."},
        {"edit keeps its own name", kEdit, column(std::string("Customer"), std::string("nvarchar")), ""},
    };
    // The edit cases edit the selected "Customer".
    auto form = openColumnForm("edit:");
    ASSERT_TRUE(form);
    // The form itself is not needed, as the cases hand their columns to saveRow directly. Closing
    // it leaves the row chosen for editing in place.
    designer->dismissPopup();
    driver->settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        // Sets the mode for this case, since saveRow reads the last clicked button to choose
        // between appending and rewriting.
        data()->setLastClickedButton(c.button);
        const std::size_t before = data()->count();
        const bool saved = data()->saveRow(c.column);
        EXPECT_EQ(saved, c.message.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(alerts().empty());
            // "Orders" starts with 3 columns. The accepted add, "orderid", takes it to 4, and the
            // accepted edit leaves it at 4. Refused saves must leave the count as it was, which is
            // checked after the alert.
            EXPECT_EQ(data()->count(), before + (c.button == kAdd ? 1 : 0));
            continue;
        }
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.message);
        // A refused entry is told as a notice. The failed column load further down is the
        // counterpart, where the alert is marked as an error.
        EXPECT_FALSE(alerts()[0].isError);
        EXPECT_EQ(data()->count(), before);
        driver->pressAlertButton(0);
    }
    // The three requests are the columns, the schemas and the data types, sent while opening the
    // designer and the form. The eight saves add none, because the edited list stays local until
    // the script is asked for.
    EXPECT_EQ(bridge.requestCount(), 3u) << "saving sends nothing";
}

TEST_F(TableDesignerTest, SavedCellsAreSpelledAsTheModuleSpellsThem) {
    struct Case {
        DesignerChain chain;
        Cells on;
        Cells off;
        std::vector<std::string> absentFromRow;
    };
    // The spelling differs even within a module: MySQL writes "YES" for nullable but "Yes" for the
    // primary key. These texts go to the bridge as they stand in the script's column table, so
    // they must not be unified across modules.
    const std::vector<Case> cases = {
        {sqlServerChain(), {{"IsNullable", "Yes"}, {"IsPrimaryKey", "Yes"}, {"IsIdentity", "Yes"}},
         {{"IsNullable", "No"}, {"IsPrimaryKey", "No"}, {"IsIdentity", "No"}}, {}},
        {mySqlChain(), {{"IS_NULLABLE", "YES"}, {"IS_PRIMARYKEY", "Yes"}, {"EXTRA", "auto_increment"}},
         {{"IS_NULLABLE", "NO"}, {"IS_PRIMARYKEY", "No"}, {"EXTRA", ""}}, {}},
        {oracleChain(), {{"NULLABLE", "Y"}, {"ISPRIMARYKEY", "Y"}}, {{"NULLABLE", "N"}, {"ISPRIMARYKEY", "N"}},
         {"IsIdentity", "EXTRA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.design->application);
        ASSERT_TRUE(openDesigner(c.chain, kAdd));
        const TableDesign& design = *c.chain.design;
        data()->setLastClickedButton(kAdd);
        // The column asks for identity in each module, Oracle included, where the design has no
        // cell for it. Saving must still succeed and simply leave the flag out.
        ASSERT_TRUE(data()->saveRow(column("yes", std::string("t"), true, true, true)));
        ASSERT_TRUE(data()->saveRow(column("no", std::string("t"))));
        ResponseRowPtr yes = rowNamed("yes");
        ResponseRowPtr no = rowNamed("no");
        ASSERT_TRUE(yes && no);
        for (const auto& [cell, text] : c.on) EXPECT_EQ(cellOf(yes, cell), text) << cell;
        for (const auto& [cell, text] : c.off) EXPECT_EQ(cellOf(no, cell), text) << cell;
        // Checks that the cell is absent, which is different from empty: MySQL's "EXTRA" is
        // present and "" when auto increment is off, while Oracle's row has no such cell.
        for (const std::string& cell : c.absentFromRow) EXPECT_TRUE(cellOf(yes, cell).isNone()) << cell;
        EXPECT_EQ(cellOf(yes, design.typeCell), Value("t"));
        EXPECT_EQ(cellOf(yes, design.lengthCell), Value(0));
        EXPECT_EQ(cellOf(yes, design.defaultCell), Value(""));
        // Read back as the form would show them.
        TableColumnPtr read = data()->columnFromRow(*yes);
        // The way back has to understand the same spellings, so "Yes", "YES" and "Y" all read as
        // true. Otherwise opening and saving a column unchanged would turn its flags off.
        EXPECT_TRUE(read->nullable && read->primarykey);
        // For Oracle the identity asked for above reads back as false, since there was no cell to
        // hold it.
        EXPECT_EQ(read->identity, design.identity.has_value());
    }
}

// Absent numbers of an edited column: 0 for MySQL and Oracle, left empty for SQL Server.
TEST_F(TableDesignerTest, AbsentNumbersOfAnEditedColumn) {
    struct Case {
        DesignerChain chain;
        std::string row;
        std::optional<double> precision;
    };
    for (const Case& c : std::vector<Case>{{mySqlChain(), "email", 0.0}, {oracleChain(), "ENAME", 0.0}}) {
        SCOPED_TRACE(c.chain.design->application);
        ASSERT_TRUE(openDesigner(c.chain, kEdit));
        TableColumnPtr read = data()->columnFromRow(*rowNamed(c.row));
        EXPECT_EQ(read->precision, c.precision);
        // Scale follows the same rule as precision in these rows, so one expected value serves
        // both.
        EXPECT_EQ(read->scale, c.precision);
    }
    ASSERT_TRUE(openDesigner(sqlServerChain(), kEdit));
    ResponseRowPtr customer = rowNamed("Customer");
    // Cells are counted from 0 in the order Name, Type, Length, Precision, so index 3 is the
    // fourth. Removing the cell from the row, not the column from the list, makes a value that is
    // absent while its column is still known.
    customer->Columns.erase(customer->Columns.begin() + 3);  // its Precision
    EXPECT_EQ(data()->columnFromRow(*customer)->precision, std::nullopt);
}

// Turning Auto Increment on or off touches only that word of "EXTRA".
TEST_F(TableDesignerTest, MySqlAutoIncrementKeepsTheRestOfExtra) {
    ASSERT_TRUE(openDesigner(mySqlChain(), kEdit));
    struct Case {
        std::string row;
        bool autoIncrement;
        std::string extra;
    };
    // The cases run on one designer and build on each other. "changed" gains the word in front of
    // its update rule and then loses it again; "id" loses its word, which leaves "", and gets it
    // back. Each expected text is therefore the next case's starting point.
    for (const Case& c : std::vector<Case>{{"changed", true, "auto_increment on update CURRENT_TIMESTAMP"},
                                           {"changed", false, "on update CURRENT_TIMESTAMP"},
                                           {"id", false, ""},
                                           {"id", true, "auto_increment"}}) {
        SCOPED_TRACE(c.row + (c.autoIncrement ? " on" : " off"));
        select(c.row);
        data()->setLastClickedButton(kEdit);
        auto form = openColumnForm("edit:");
        ASSERT_TRUE(form);
        // Before anything is changed, the switch must mirror the cell as the previous case left
        // it. The word is searched for within the text, as "EXTRA" may hold more than that.
        EXPECT_EQ(element<FormBooleanElement>(*form, "Auto Increment")->boolValue(),
                  cellOf(rowNamed(c.row), "EXTRA").stringValue().find("auto_increment") != std::string::npos);
        element<FormBooleanElement>(*form, "Auto Increment")->setBoolValue(c.autoIncrement);
        form->onSave(Value());
        driver->settle();
        EXPECT_EQ(cellOf(rowNamed(c.row), "EXTRA"), Value(c.extra));
    }
}

// Rows travel keyed by Order: a new row after a removal must not take a remaining row's.
TEST_F(TableDesignerTest, RemovingAColumnAsksThenDropsItLocally) {
    ASSERT_TRUE(openDesigner(sqlServerChain(), kEdit));
    // Forgets the loading requests, so the zero below counts what the removal itself sent.
    bridge.clearRequests();
    select("OrderId");
    press("remove:");
    // The row is still in the list at this point; it goes when the alert's "Ok" is pressed. This
    // button is spelled "Ok", unlike the "OK" of the failure alerts, and the test presses it by
    // its text.
    ASSERT_TRUE(driver->alert());
    EXPECT_EQ(driver->alert()->title(), "Confirmation");
    EXPECT_EQ(driver->alert()->message(), "Delete Record?");
    ASSERT_TRUE(driver->pressAlertButton("Ok"));
    driver->settle();
    EXPECT_EQ(cells("Name"), (std::vector<std::string>{"Customer", "Placed"}));
    EXPECT_EQ(data()->count(), 2u);
    EXPECT_EQ(bridge.requestCount(), 0u);

    data()->setLastClickedButton(kAdd);
    ASSERT_TRUE(data()->saveRow(column("Note", std::string("nvarchar"))));
    std::vector<std::uint64_t> orders;
    for (const ResponseRowPtr& row : data()->table()->Rows) orders.push_back(row->Order);
    // The three rows had the orders 1, 2 and 3; removing the first leaves 2 and 3, and the new row
    // gets 4, one above the highest. Numbering by count would have given 2 + 1 = 3, the order
    // "Placed" already has.
    EXPECT_EQ(orders, (std::vector<std::uint64_t>{2, 3, 4}));

    // Cancel keeps the row.
    select("Note");
    press("remove:");
    ASSERT_TRUE(driver->pressAlertButton("Cancel"));
    EXPECT_EQ(data()->count(), 3u);
}

// The script carries every edited cell; the answer opens in Query Studio.
TEST_F(TableDesignerTest, ScriptSendsTheEditedListAndOpensTheStudio) {
    // Removes one column and adds another before asking for the script, so the payload shows both
    // a gap in the row orders and a row built by the form's path beside rows that came from the
    // bridge.
    ASSERT_TRUE(openDesigner(sqlServerChain(), kEdit));
    select("Customer");
    press("remove:");
    ASSERT_TRUE(driver->pressAlertButton("Ok"));
    data()->setLastClickedButton(kAdd);
    ASSERT_TRUE(data()->saveRow(column("Note", std::string("nvarchar"), true)));
    // Cleared right before the script, so that the first recorded request is the script's and the
    // last check of the test can show that going back fetched no columns.
    bridge.clearRequests();
    press("script:");
    waitForReplies(1);
    const std::vector<Value> calls = sent("AlterTable");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(bridge.requests()[0].path, "/api/Bridge");
    EXPECT_EQ(calls[0]["Type"], Value("Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql"));
    const Array parameters = afterToken(calls[0]);
    // The parameters after the token are the table, its schema, the database, the edited column
    // table and a final "S". Their order is their meaning to the bridge, as they carry no names.
    ASSERT_EQ(parameters.size(), 5u);
    EXPECT_EQ(parameters[0], Value("Orders"));
    EXPECT_EQ(parameters[1], Value("dbo"));
    EXPECT_EQ(parameters[2], Value("Sales"));
    EXPECT_EQ(parameters[4], Value("S"));
    // The rows keep their orders 1, 3 and 4: "Customer" had 2 and is gone. The loaded rows carry
    // ten cells each, while "Note" has nine, since a new row gets no "Collation" cell. Numbers
    // such as 4 and 10 travel as numbers although the columns are declared as "String".
    const Value expected = Value::fromJSON(R"json({"Columns": [
        {"Name": "Name", "Header": "Name", "Type": "String", "Length": 20, "Order": 1},
        {"Name": "Type", "Header": "Type", "Type": "String", "Length": 20, "Order": 2},
        {"Name": "Length", "Header": "Length", "Type": "String", "Length": 20, "Order": 3},
        {"Name": "Precision", "Header": "Precision", "Type": "String", "Length": 20, "Order": 4},
        {"Name": "Scale", "Header": "Scale", "Type": "String", "Length": 20, "Order": 5},
        {"Name": "IsNullable", "Header": "IsNullable", "Type": "String", "Length": 20, "Order": 6},
        {"Name": "IsPrimaryKey", "Header": "IsPrimaryKey", "Type": "String", "Length": 20, "Order": 7},
        {"Name": "IsIdentity", "Header": "IsIdentity", "Type": "String", "Length": 20, "Order": 8},
        {"Name": "Default", "Header": "Default", "Type": "String", "Length": 20, "Order": 9},
        {"Name": "Collation", "Header": "Collation", "Type": "String", "Length": 20, "Order": 10}],
      "Rows": [
        {"Order": 1, "Columns": [{"Column": 1, "Value": "OrderId"}, {"Column": 2, "Value": "int"}, {"Column": 3, "Value": 4},
          {"Column": 4, "Value": 10}, {"Column": 5, "Value": 0}, {"Column": 6, "Value": "No"}, {"Column": 7, "Value": "Yes"},
          {"Column": 8, "Value": "Yes"}, {"Column": 9, "Value": ""}, {"Column": 10, "Value": ""}]},
        {"Order": 3, "Columns": [{"Column": 1, "Value": "Placed"}, {"Column": 2, "Value": "datetimeoffset"},
          {"Column": 3, "Value": 10}, {"Column": 4, "Value": 34}, {"Column": 5, "Value": 7}, {"Column": 6, "Value": "No"},
          {"Column": 7, "Value": "No"}, {"Column": 8, "Value": "No"}, {"Column": 9, "Value": "(sysdatetimeoffset())"},
          {"Column": 10, "Value": ""}]},
        {"Order": 4, "Columns": [{"Column": 1, "Value": "Note"}, {"Column": 2, "Value": "nvarchar"}, {"Column": 3, "Value": 0},
          {"Column": 4, "Value": 0}, {"Column": 5, "Value": 0}, {"Column": 6, "Value": "Yes"}, {"Column": 7, "Value": "No"},
          {"Column": 8, "Value": "No"}, {"Column": 9, "Value": ""}]}]})json");
    // The whole table is compared at once, so an extra cell or a number turned into text fails
    // here.
    EXPECT_EQ(parameters[3], expected);
    ASSERT_TRUE(studio());
    EXPECT_EQ(studio()->handedOver(), Value("ALTER TABLE script from the fake bridge"));
    driver->snap("designer-script-studio.png");

    // Back from the studio: the edited list is still there, not fetched again.
    ASSERT_TRUE(driver->back());
    // The list shows the edits made before the script: "Customer" is still gone and "Note" is
    // still last. Reloading on return would bring back the table as the server has it.
    EXPECT_EQ(cells("Name"), (std::vector<std::string>{"OrderId", "Placed", "Note"}));
    EXPECT_TRUE(sent("GetColumns").empty());
}

// Runs the remaining combinations of mode and module; SQL Server's edit is covered in full by the
// test before. The mode picks the bridge method, and the design picks how many parameters precede
// the column table.
TEST_F(TableDesignerTest, ScriptParametersOfEachModuleAndMode) {
    struct Case {
        std::string name;
        DesignerChain chain;
        std::uint64_t mode;
        std::string method;
        Array leading;  // before the column table
        std::size_t count;
    };
    // For SQL Server the count of 5 is three leading values, the table and one more after it. For
    // MySQL and Oracle the count of 3 is two leading values and the table, which is then the last.
    const std::vector<Case> cases = {
        {"SQL Server add", sqlServerChain(), kAdd, "CreateTable", {"NewTable", "dbo", "Sales"}, 5},
        {"MySQL add", mySqlChain(), kAdd, "CreateTable", {"NewTable", "shop"}, 3},
        {"MySQL edit", mySqlChain(), kEdit, "AlterTable", {"customers", "shop"}, 3},
        {"Oracle add", oracleChain(), kAdd, "CreateTable", {"NewTable", "SCOTT"}, 3},
        {"Oracle edit", oracleChain(), kEdit, "AlterTable", {"EMP", "SCOTT"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openDesigner(c.chain, c.mode));
        // A new table has no name until one is typed, and the script is refused without it. In
        // edit mode the field is already filled and locked.
        if (c.mode == kAdd) designer->table()->setText("NewTable");
        data()->setLastClickedButton(kAdd);
        ASSERT_TRUE(data()->saveRow(column("c1", std::string("int"))));
        bridge.clearRequests();
        press("script:");
        waitForReplies(1);
        const std::vector<Value> calls = sent(c.method);
        ASSERT_EQ(calls.size(), 1u);
        const Array parameters = afterToken(calls[0]);
        ASSERT_EQ(parameters.size(), c.count);
        EXPECT_EQ(Array(parameters.begin(), parameters.begin() + std::ptrdiff_t(c.leading.size())), c.leading);
        // The column table follows directly on the leading values: index 3 for SQL Server, index 2
        // for the others.
        const Value& table = parameters[c.leading.size()];
        ASSERT_TRUE(table["Rows"].isArray());
        // A new table holds just the column saved above. An existing one sends its loaded columns
        // as well: "customers" has 3, so 4 rows go out, and "EMP" has 2, so 3 go out.
        EXPECT_EQ(table["Rows"].asArray().size(), c.mode == kAdd ? 1u : data()->count());
        ASSERT_TRUE(studio());
        EXPECT_EQ(studio()->handedOver(), Value((c.mode == kAdd ? "CREATE" : "ALTER") + std::string(" TABLE script from the fake bridge")));
    }
}

// Each case breaks one condition and satisfies the others, so the message shows which check
// refused it: the name, the columns or the schema. The refusal comes before anything is sent.
TEST_F(TableDesignerTest, ScriptRefusesWhatCannotBeSent) {
    struct Case {
        std::string name;
        DesignerChain chain;
        std::string tableName;
        bool addColumn;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no table name", mySqlChain(), "", true, "Table name is invalid."},
        {"control character in the name", mySqlChain(), "bad\nname", true, "Table name is invalid."},
        {"no columns", oracleChain(), "T", false, "No Columns defined."},
        {"no schema to take", sqlServerChain("Empty"), "T", true, "No schema is available for the table."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Add mode is used throughout, because in edit mode the name and schema come from the
        // opened table and could not be made invalid this way.
        ASSERT_TRUE(openDesigner(c.chain, kAdd));
        designer->table()->setText(c.tableName);
        data()->setLastClickedButton(kAdd);
        if (c.addColumn) { ASSERT_TRUE(data()->saveRow(column("c1", std::string("int")))); }
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        press("script:");
        // There is no wait for the bridge here: the checks are local, so the alert is already up
        // when press returns.
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.message);
        EXPECT_EQ(bridge.requestCount(), 0u);
        EXPECT_EQ(navigation->topViewController(), designer);
        driver->pressAlertButton(0);
    }
}

// A script request can be answered and still bring no script. In that case the person is told, the
// designer stays on top with its list, and nothing is left to hand over to Query Studio. A refusal
// shows the bridge's own message, a success without rows a fixed one.
TEST_F(TableDesignerTest, ScriptAnswersWithoutTextOrRefusedKeepTheDesigner) {
    struct Case {
        std::string name;
        std::string body;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"success without rows", R"({"Success": true, "Message": null, "Rows": []})", "The bridge returned no result."},
             {"success with null rows", R"({"Success": true, "Message": null, "Rows": null})", "The bridge returned no result."},
             {"refused", R"({"Success": false, "Message": "Table 'T' exists.", "Rows": null})", "Table 'T' exists."}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openDesigner(mySqlChain(), kAdd));
        designer->table()->setText("T");
        data()->setLastClickedButton(kAdd);
        ASSERT_TRUE(data()->saveRow(column("c1", std::string("int"))));
        bridge.setOverrideFor("Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql", "CreateTable", {.body = c.body});
        MessageHelper::recorder().clear();
        bridge.clearRequests();
        press("script:");
        waitForReplies(1);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.message);
        EXPECT_EQ(navigation->topViewController(), designer);
        // This is checked besides the top screen, because a leftover value could be handed to a
        // studio opened later.
        EXPECT_TRUE(data()->extraData().isNil());
        driver->pressAlertButton(0);
    }
}

// An existing table's columns answered with Success but without the table the designer lists
// them from: told as the designer opens, which lists nothing, rather than an empty designer the
// person learns of only when adding a column.
TEST_F(TableDesignerTest, ColumnsThatNeverCameAreToldAsTheDesignerOpens) {
    // The opening part of a reply with one table, left unfinished on purpose. The two cases that
    // use it append their own columns and rows and close the brackets.
    const std::string page = R"({"Success": true, "Message": null, "Id": "c", "Tables": [{"Name": "Columns", "CurrentPage": 1, )"
                             R"("TotalPages": 1, )";
    struct Case {
        const char* name;
        DesignerChain chain;
        const char* type;
        const char* method;
        std::string body;
    };
    // The replies fail at different depths: an empty table list, no list at all, a table whose
    // columns are null, and a table whose columns lack the one the design reads names from. They
    // must end alike, with no table kept.
    const std::vector<Case> cases = {
        {"no tables", sqlServerChain(), "Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql", "GetColumns",
         R"({"Success": true, "Message": null, "Id": "c", "Tables": []})"},
        {"tables missing", sqlServerChain(), "Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql", "GetColumns",
         R"({"Success": true, "Message": null, "Id": "c"})"},
        {"columns null", mySqlChain(), "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql", "Columns",
         page + R"("Columns": null, "Rows": []}]})"},
        {"no name cell", oracleChain(), "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", "Columns",
         page + R"("Columns": [{"Name": "Other", "Order": 1}], "Rows": []}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the designer is opened, because the columns are requested during opening.
        bridge.setOverrideFor(c.type, c.method, {.body = c.body});
        MessageHelper::recorder().clear();
        ASSERT_TRUE(openDesigner(c.chain, kEdit));
        // The table pointer is null here, not an empty table. That is how a failed load differs
        // from a new table without columns, and count() must cope with it by giving 0.
        EXPECT_FALSE(data()->table());
        EXPECT_EQ(data()->count(), 0u);
        ASSERT_EQ(alerts().size(), 1u);
        // Marked as an error even though the bridge reported success, since the designer cannot
        // work without the list.
        EXPECT_TRUE(alerts()[0].isError);
        EXPECT_EQ(alerts()[0].message, "The table's columns could not be loaded.");
        driver->pressAlertButton(0);
    }
}

// Without the table's column list there is nothing to add a column to: the form stays open.
TEST_F(TableDesignerTest, AFailedColumnLoadRefusesColumnSaves) {
    // The failure concerns the columns alone. The type lookup is a separate call, so the column
    // form can still open and the refusal happens at the save.
    bridge.setOverrideFor("Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", "Columns",
                          {.body = R"({"Success": false, "Message": "ORA-00942: table or view does not exist", "Tables": null})"});
    ASSERT_TRUE(openDesigner(oracleChain(), kEdit));
    EXPECT_FALSE(data()->table());
    MessageHelper::recorder().clear();
    auto form = openColumnForm("add:");
    ASSERT_TRUE(form);
    typeInto(*form, "Name", "c1");
    // Index 1 is the first real type after "None", here "NUMBER". With a valid name and type the
    // missing column list is the one thing left to refuse.
    element<FormRadioElement>(*form, "Type")->setSelected(1);
    form->onSave(Value());
    driver->settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "The table's columns could not be loaded.");
    // The form must not count the row as saved; it stays open with what was typed.
    EXPECT_FALSE(form->savedCurrentRow());
    EXPECT_TRUE(designer->popupController()) << "the form stays";
    driver->pressAlertButton(0);
    MessageHelper::recorder().clear();
    designer->dismissPopup();
    // Without a table the count is 0, so the script is refused with the same message as a designer
    // whose list is empty.
    press("script:");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "No Columns defined.");
}

// A designer whose columns never came offers nothing built on them (add, edit, remove, script):
// only Refresh, which asks for them again; once they come, the column actions are back and
// Refresh goes. However the columns failed, and on either device.
TEST_F(TableDesignerTest, ADesignerWithoutItsColumnsOffersOnlyRefreshWhichAsksAgain) {
    struct Case {
        const char* name;
        DesignerChain chain;
        std::uint64_t mode;
        FakeBridge::Override failure;
        const char* device;
    };
    const std::vector<Case> cases = {
        {"refused", sqlServerChain(), kEdit,
         {.body = R"({"Success": false, "Message": "Invalid object name 'Orders'.", "Tables": null})", .times = 1}, "ipad"},
        {"no table", mySqlChain(), kEdit, {.body = R"({"Success": true, "Message": null, "Id": "c", "Tables": []})", .times = 1}, "ipad"},
        {"the connection dropped", oracleChain(), kAdd, {.closeConnection = true, .times = 1}, "iphone"},
    };
    // Collects the toolbar's tags as they are at the moment of the call, leaving out items with
    // tag 0. They are sorted, so the expectation speaks of which buttons are offered and not of
    // their position.
    const auto buttons = [&] {
        std::vector<std::int64_t> tags;
        for (const UIBarButtonItemPtr& item : navigation->toolbar()->items())
            if (item->tag() != 0) tags.push_back(item->tag());
        std::sort(tags.begin(), tags.end());
        return tags;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string method = c.chain.design == &TableDesign::sqlServer() ? "GetColumns" : "Columns";
        // Each failure is used up after one answer, so Refresh meets the fixture's reply and can
        // succeed.
        bridge.setOverrideFor(c.chain.design->bridgeType, method, c.failure);
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        ASSERT_TRUE(openDesigner(c.chain, c.mode, c.device));
        EXPECT_FALSE(data()->table());
        EXPECT_EQ(alerts().size(), 1u);
        // Takes the open alert away so that the toolbar can be tapped. The recorder keeps its
        // entry, which is why the last check of the case still finds one.
        UIAlertView::discardAll();
        // Tag 4 is Refresh. Tags 12 and 40 are there before and after the reload, so they do not
        // depend on the columns.
        EXPECT_EQ(buttons(), (std::vector<std::int64_t>{4, 12, 40})) << "no add, edit, remove or script";
        driver->snap(std::string("designer-columns-failed-") + c.device + ".png");

        // waitForReplies compares against the total number of requests, not the new ones, so the
        // target is the count so far plus one.
        const std::size_t before = bridge.requestCount();
        ASSERT_TRUE(driver->tapTagPath("4"));
        waitForReplies(before + 1);
        EXPECT_EQ(sent(method).size(), 2u);
        // In the Oracle case the mode is add, so the reload brings a table without rows. It is the
        // table's presence, not its row count, that brings the column actions back.
        ASSERT_TRUE(data()->table());
        EXPECT_EQ(buttons(), (std::vector<std::int64_t>{1, 2, 3, 8, 12, 40}));
        EXPECT_EQ(alerts().size(), 1u) << "told once";
    }
}

// A new column walked through the form on a phone: pushed, typed, saved, popped.
TEST_F(TableDesignerTest, AddingAColumnThroughTheFormOnAPhone) {
    // On the phone the form is pushed on the navigation stack instead of shown as a popup, so
    // opening and closing are read from the top screen.
    ASSERT_TRUE(openDesigner(sqlServerChain(), kAdd, "iphone"));
    EXPECT_EQ(designer->gridCollectionView()->frame().origin.y, TableDesignerViewController::headerHeight());
    driver->snap("designer-iphone-add.png");
    auto form = openColumnForm("add:");
    ASSERT_TRUE(form);
    EXPECT_EQ(navigation->topViewController(), form);
    typeInto(*form, "Name", "Id");
    element<FormRadioElement>(*form, "Type")->setSelectedItem(Value("int"));
    element<FormBooleanElement>(*form, "Primary Key")->setBoolValue(true);
    // Saving does two things in turn: the controller accepts the column, then the form leaves the
    // stack. The designer started with no rows, so the lists below hold this column alone.
    form->onSave(Value());
    driver->settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(navigation->topViewController(), designer);
    EXPECT_EQ(cells("Name"), std::vector<std::string>{"Id"});
    EXPECT_EQ(cells("IsPrimaryKey"), std::vector<std::string>{"Yes"});
    EXPECT_EQ(cells("Type"), std::vector<std::string>{"int"});
}

}  // namespace
