/*
 * Button presses arrive by name through the action table or through the overridden row and alert
 * methods. What they need is read from the values selected on the module's screens, and a missing
 * value ends the action before anything is sent. Requests go out through the bridge, and the work
 * goes on in the handler wrapped by whenSucceeded: scripts open in Query Studio, result tables are
 * left as extra data for the result screen. Starting or stopping a job takes two steps, joined
 * only by the alert's tag, which carries the number of the button.
 */
#include "Controller/SqlServer/SqlServerBridgeDataController.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"

#include "Controller/SqlServer/SqlServerQueryDataController.h"

#include "Controller/Modules/ScriptAnswer.h"
#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "platform/ui/UIViewController.h"
#include "foundation/AlertViewHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr const char* kJobs = "SCREEN_SQLSERVER_AGENT_JOB_ID";
// These numbers are both the toolbar tags and the tags of the job question, so getAgentAction can
// read either.
constexpr std::int64_t kStartButton = 14;
constexpr std::int64_t kStopButton = 15;

}  // namespace

void SqlServerBridgeDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<SqlServerBridgeDataController>("SqlServerBridgeDataController"));
}

const ActionTable& SqlServerBridgeDataController::classActions() {
    // Built on the first call and shared by all instances; the inherited actions come first and
    // these four names are added to them.
    static const ActionTable table =
        ActionTable::declare<SqlServerBridgeDataController>(TableDataController::classActions())
            .action("scriptTouched:", &SqlServerBridgeDataController::scriptTouched)
            .action("sizeTouched:", &SqlServerBridgeDataController::sizeTouched)
            .action("helpTouched:", &SqlServerBridgeDataController::helpTouched)
            .action("showAgentAction:", &SqlServerBridgeDataController::showAgentAction);
    return table;
}

// Gives nullptr when no screen is shown or the shown one is of another kind, so callers need a
// single test.
std::shared_ptr<SqlServerBridgeScreenData> SqlServerBridgeDataController::sqlScreen() const {
    return std::dynamic_pointer_cast<SqlServerBridgeScreenData>(shownScreen());
}

// ----- Script -----

void SqlServerBridgeDataController::scriptTouched(const Value&) {
    auto screen = sqlScreen();
    if (!screen || !isRowSelected()) return;
    MutableArray parameters = buildParameters(screen->scriptParameters);
    if (!parameters) return;
    // The entity goes before the recipe's values: an entity E and the values A, B are sent as E,
    // A, B.
    if (!screen->bridgeEntity.empty()) parameters->insert(parameters->begin(), Value(screen->bridgeEntity));
    BridgeCaller::InvokeAppSingle(screen->brigeType, "GetScript", parameters, ScriptAnswer::need(), host(),
                                  whenSucceeded([this](const BridgeResponsePtr& reply) { openScript(reply); }), Value(), false);
}

// ----- Size and help -----

void SqlServerBridgeDataController::sizeTouched(const Value&) {
    auto screen = sqlScreen();
    if (!screen || !isRowSelected()) return;
    if (screen->id == kSqlServerDatabases) {
        // Without an argument the procedure reports on the current database, which is the one
        // showStatementResult runs it in.
        showStatementResult("sp_spaceused");
    } else if (screen->id == kSqlServerTables) {
        // The table is asked for only once the schema is known, so the first missing value ends
        // the action.
        std::optional<std::string> schema = requireText(kSqlServerTables, "Schema");
        std::optional<std::string> table = schema ? requireText(kSqlServerTables, "Table") : std::nullopt;
        // The brackets enclose both names because the procedure takes the object as one argument:
        // dbo and Orders give "sp_spaceused [dbo.Orders]".
        if (table) showStatementResult("sp_spaceused " + bracketed(*schema + "." + *table));
    }
}

void SqlServerBridgeDataController::helpTouched(const Value&) {
    auto screen = sqlScreen();
    if (!screen || screen->helpCommand.empty() || !isRowSelected()) return;
    const std::string& id = screen->id;
    Value schema = valueOnScreen(id, "Schema");
    // The schema selected on the tables screen stands in when this screen has none; on the user
    // screen it is used in any case.
    if (id == "SCREEN_SQLSERVER_DB_SECURITY_USER_ID" || schema.isNone()) schema = valueOnScreen(kSqlServerTables, "Schema");
    std::optional<std::string> name;
    // For an index or a trigger the command is given the table or view it belongs to, not the
    // selected row's own name.
    if (id == "SCREEN_SQLSERVER_TABLE_INDEX_ID" || id == "SCREEN_SQLSERVER_TABLE_TRIIGER_ID") {
        name = requireText(kSqlServerTables, "Table");
    } else if (id == "SCREEN_SQLSERVER_VIEW_INDEX_ID" || id == "SCREEN_SQLSERVER_VIEW_TRIGGER_ID") {
        name = requireText(kSqlServerViews, "View");
    } else if (std::optional<Value> key = requireKey()) {
        name = textOf(*key);
    }
    if (!name) return;
    // With schema dbo and name Orders the argument is [dbo.Orders]; with no schema it is just
    // [Orders].
    const std::string object = schema.isNone() ? *name : textOf(schema) + "." + *name;
    showStatementResult(screen->helpCommand + " " + bracketed(object));
}

void SqlServerBridgeDataController::showStatementResult(const std::string& statement) {
    std::optional<std::string> database = requireText(kSqlServerDatabases, "Database");
    if (!database) return;
    // The result opens as a list: it needs a table.
    SqlServerQueryDataController::executeQuery(*database, statement, ReplyNeed::table(), host(),
                                  whenSucceeded([this](const BridgeResponsePtr& reply) {
                                      // The screen is looked up again when the reply comes, since
                                      // it may have changed or gone since the statement was sent.
                                      auto screen = shownScreen();
                                      if (!screen) return;
                                      // Set before the screen opens, so that the reply is in place
                                      // by then.
                                      setExtraData(Value(reply->matrixResponse));
                                      // From a screen whose rows open the studio, the result opens
                                      // by the segue of the chain.
                                      const std::string segue =
                                          screen->toSegue == SEGUE_QUERY_STUDIO ? nodeSegue() : screen->toSegue;
                                      openScreen(SCREEN_QUERY_RESULT, segue);
                                  }));
}

// ----- Agent jobs -----

std::optional<std::string> SqlServerBridgeDataController::getAgentAction(std::int64_t button) {
    if (button == kStartButton) return "Start";
    if (button == kStopButton) return "Stop";
    return std::nullopt;
}

void SqlServerBridgeDataController::showAgentAction(const Value& sender) {
    // The toolbar sends its item; a button itself carries the same tag.
    std::int64_t tag = 0;
    // A sender of neither kind leaves the tag at 0, for which getAgentAction has no action, and
    // nothing is asked.
    if (auto item = sender.asObjectOf<UIBarButtonItem>()) tag = item->tag();
    else if (auto button = sender.asObjectOf<UIView>()) tag = button->tag();
    std::optional<std::string> action = getAgentAction(tag);
    if (!action || !isRowSelected()) return;
    // Only the question uses the localized verb; the bridge is later sent the fixed "Start" or
    // "Stop".
    const std::string verb = tag == kStartButton ? LocalizedStrings::Start() : LocalizedStrings::Stop();
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(),
                                        LocalizedStrings::getMessageWithFormat("%@ the job?", {Value(verb)}),
                                        std::static_pointer_cast<SqlServerBridgeDataController>(shared_from_this()), tag);
}

// Answers to other alerts may arrive here too; one whose tag is neither 14 nor 15 is ignored.
// Index 1 is the Ok button. The job is read now, not when the question was asked, so the screen is
// checked again first.
void SqlServerBridgeDataController::otherAlertDismissed(UIAlertView& alertView, std::int64_t buttonIndex) {
    std::optional<std::string> action = getAgentAction(alertView.tag());
    if (buttonIndex != 1 || !action || !isShownScreen(kJobs)) return;
    std::optional<Value> job = requireValue(kJobs, "Job");
    if (!job) return;
    auto parameters = std::make_shared<Array>(Array{*job, Value(*action)});
    // The job has changed whether or not the user is still on its screen: the answer is told.
    BridgeCaller::InvokeAppSingle(
        AgentType, "ChangeJobState", parameters, ReplyNeed::nothing(), host(),
        whenSucceeded([](const BridgeResponsePtr& reply) { MessageHelper::ShowMessage(replySentence(reply), false); }, false), Value(),
        false);
}

// ----- Tables -----

void SqlServerBridgeDataController::addRow() {
    showTableAddEditScreen(kSqlServerTables, "SCREEN_SQLSERVER_TABLE_ADD_EDIT_ID", SEGUE_TABLE);
}

// Adding and editing open the designer with the same arguments; the choice between them is not
// made here.
void SqlServerBridgeDataController::editRow() { addRow(); }

bool SqlServerBridgeDataController::deleteRow() {
    if (!isShownScreen(kSqlServerTables)) return false;
    std::optional<Value> table = requireValue(kSqlServerTables, "Table");
    // Each value is asked for only if the one before was found, so the test of the database below
    // covers all three.
    std::optional<Value> schema = table ? requireValue(kSqlServerTables, "Schema") : std::nullopt;
    std::optional<Value> database = schema ? requireValue(kSqlServerDatabases, "Database") : std::nullopt;
    if (!database) return false;
    auto parameters = std::make_shared<Array>(Array{*table, *schema, *database, Value("S")});
    BridgeCaller::InvokeAppSingle(TableType, "DropTable", parameters, ScriptAnswer::need(), host(),
                                  whenSucceeded([this](const BridgeResponsePtr& reply) { openScript(reply); }), Value(), false);
    // False even after a request went out: no row has been deleted, as the reply is only a script
    // for the user to run.
    return false;
}
