#pragma once

// The table designers of SQL Server, MySQL and Oracle under test: the real designer screens,
// data controllers and column forms as the application registers them, opened under the
// chain of screens a person walks (the database or user, then the table list with its add or
// edit button pressed), against the fake bridge's designer fixtures. Query Studio is the
// stub of ModuleFormTesting.h.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Controller/MySql/MySqlDesignerClasses.h"
#include "Controller/QueryStudio/KeyboardBar.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/Oracle/OracleDesignerClasses.h"
#include "Controller/Oracle/OracleScreenFactory.h"
#include "Controller/SqlServer/SqlServerDesignerClasses.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"
#include "Controller/TableDesigner/TableDesignerColumnDetailViewController.h"
#include "Controller/TableDesigner/TableDesignerDataController.h"
#include "Controller/TableDesigner/TableDesignerViewController.h"
#include "screens/ScreenFactory.h"
#include "tests/Controller/ModuleFormTesting.h"

// One module's chain: the saved servers, the context screen's row, then the table list's row.
struct DesignerChain {
    const TableDesign* design;
    std::string servers;
    Step context;
    Step tables;
};

inline DesignerChain sqlServerChain(const std::string& database = "Sales") {
    return {&TableDesign::sqlServer(), SCREEN_SQLSERVER,
            {"SCREEN_SQLSERVER_DATABASES", {{"Database", Value(database)}}},
            {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", Value("Orders")}, {"Schema", Value("dbo")}}}};
}
inline DesignerChain mySqlChain() {
    return {&TableDesign::mySql(), SCREEN_MYSQL_SERVER, {"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", Value("shop")}}},
            {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", Value("customers")}}}};
}
inline DesignerChain oracleChain() {
    return {&TableDesign::oracle(), SCREEN_ORACLE_SERVER, {"SCREEN_ORACLE_USERS", {{"USERNAME", Value("SCOTT")}}},
            {"SCREEN_ORACLE_TABLE", {{"TABLE_NAME", Value("EMP")}}}};
}

class TableDesignerTest : public ModuleFormTest {
protected:
    void SetUp() override {
        ModuleFormTest::SetUp();
        auto factory = std::make_shared<ScreenFactory>();
        factory->setModuleFactory(APP_SQLSERVER, &SqlServerScreenFactory::GetScreen);
        factory->setModuleFactory(APP_MYSQL, &MySqlScreenFactory::GetScreen);
        factory->setModuleFactory(APP_ORACLE, &OracleScreenFactory::GetScreen);
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(factory);
        UIStoryboard& board = *UIStoryboard::mainStoryboard();
        registerSqlServerDesignerClasses(board);
        registerMySqlDesignerClasses(board);
        registerOracleDesignerClasses(board);
        KeyboardBar::registerDefaultBar();
    }
    void TearDown() override {
        designer.reset();
        ModuleFormTest::TearDown();
    }

    // The designer of the chain's module opened by the table list's add (1) or edit (2), shown
    // on the device, its first answers in.
    TableDesignerViewControllerPtr openDesigner(const DesignerChain& chain, std::uint64_t mode,
                                                const std::string& device = "ipad") {
        driver.reset();
        driver = std::make_unique<UIDriver>(device);
        ParentPtr context = rows.chain({{chain.servers, {}}, chain.context});
        tables = std::make_shared<TableDataController>();
        ParentPtr node = rows.node(chain.tables, context, tables);
        tables->setLastClickedButton(mode);
        const std::string& app = chain.design->application;
        const std::string scene = app == APP_SQLSERVER ? "TableViewController"
                                  : app == APP_MYSQL   ? "MySqlTableViewController"
                                                       : "OracleTableViewController";
        designer = std::dynamic_pointer_cast<TableDesignerViewController>(
            UIStoryboard::mainStoryboard()->instantiateViewControllerWithIdentifier(scene));
        if (!designer) {
            ADD_FAILURE() << "no scene " << scene;
            return nullptr;
        }
        ScreenDataPtr screen = delegate()->GetScreen(chain.design->designerScreen, node);
        rows.keep(screen);
        designer->setScreen(screen);
        designer->setParent(node);
        navigation = std::make_shared<UINavigationController>(designer);
        driver->setRoot(navigation);
        driver->settle();
        waitForReplies(chain.design->hasSchema() ? 2 : 1);
        return designer;
    }

    TableDesignerDataControllerPtr data() const {
        return designer ? std::dynamic_pointer_cast<TableDesignerDataController>(designer->dataController()) : nullptr;
    }
    void waitForReplies(std::size_t calls) {
        EXPECT_TRUE(runUntil([&] { return bridge.requestCount() >= calls && designer->hudCount() == 0; }));
        driver->settle();
    }

    // The positional parameters of the body after the application token, which must come first.
    static Array afterToken(const Value& body) {
        const Value& parameters = body["Parameters"];
        if (!parameters.isArray() || parameters.asArray().empty()) return {};
        EXPECT_EQ(parameters[0], Value(kAppToken));
        return Array(parameters.asArray().begin() + 1, parameters.asArray().end());
    }

    // The designer's rows: the cell of that column in each.
    std::vector<std::string> cells(const std::string& column) const {
        std::vector<std::string> found;
        const ResponseTablePtr& list = data()->table();
        for (const ResponseRowPtr& row : list->Rows) {
            const Value cell = row->GetColumnValue(column, list->Columns);
            found.push_back(cell.isNone() ? "-" : cell.stringValue());
        }
        return found;
    }
    // The designer's row whose name cell is that name.
    ResponseRowPtr rowNamed(const std::string& name) const {
        const ResponseTablePtr& list = data()->table();
        for (const ResponseRowPtr& row : list->Rows)
            if (row->GetColumnValue(data()->design().nameCell, list->Columns) == Value(name)) return row;
        return nullptr;
    }
    Value cellOf(const ResponseRowPtr& row, const std::string& column) const {
        return row ? row->GetColumnValue(column, data()->table()->Columns) : Value();
    }
    // Selects the row as a tap does.
    void select(const std::string& name) {
        const ResponseTablePtr& list = data()->table();
        for (std::size_t i = 0; i < list->Rows.size(); ++i)
            if (list->Rows[i]->GetColumnValue(data()->design().nameCell, list->Columns) == Value(name))
                designer->selectRow(std::int64_t(i));
        driver->settle();
    }
    // Runs a toolbar action by its name ("add:"), as the button does.
    void press(const std::string& action) {
        performSelector(*designer->dataController(), action, Value());
        driver->settle();
    }
    // The column form the toolbar's add or edit opened, built and shown.
    std::shared_ptr<TableDesignerColumnDetailViewController> openColumnForm(const std::string& action) {
        designer->dataController()->setLastDetailViewController(nullptr);
        press(action);
        std::shared_ptr<DetailForm> opened;
        EXPECT_TRUE(runUntil([&] { return (opened = designer->dataController()->lastDetailViewController()) != nullptr; }))
            << "the column form never opened";
        driver->settle();
        return std::dynamic_pointer_cast<TableDesignerColumnDetailViewController>(opened);
    }
    // A column as the form hands it over.
    static Value column(std::optional<std::string> name, std::optional<std::string> type, bool nullable = false,
                        bool primarykey = false, bool identity = false) {
        auto made = std::make_shared<TableColumn>();
        made->name = std::move(name);
        made->type = std::move(type);
        made->length = 0;
        made->precision = 0;
        made->scale = 0;
        made->nullable = nullable;
        made->primarykey = primarykey;
        made->identity = identity;
        made->defaultvalue = "";
        return Value(made);
    }

    TableDesignerViewControllerPtr designer;
    TableDataControllerPtr tables;
};
