/*
 * Turns the studio's statements and toolbar actions into calls on the bridge, the host screen and
 * the attached editor. A statement carries the token read at construction and, for a module with a
 * context column, the context kept earlier or else looked up on the spot. The toolbar handlers
 * reach the tab through the editor, so setEditor has to come first: without it mail and save only
 * show their message, and home and open do nothing.
 */
#include "Controller/QueryStudio/QueryDataController.h"

#include <filesystem>

#include "bridge/BridgeCaller.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "screens/Parent.h"

QueryDataController::QueryDataController(const ServerModule& module) : module_(module), token_(BridgeCaller::AppToken()) {}

// The table is built on the first call and shared by the instances; it starts from the base
// class's actions, so those stay reachable.
const ActionTable& QueryDataController::classActions() {
    static const ActionTable table = ActionTable::declare<QueryDataController>(BaseDataController::classActions())
                                         .action("mailTouched:", &QueryDataController::mailTouched)
                                         .action("homeTouched:", &QueryDataController::homeTouched)
                                         .action("saveTouched:", &QueryDataController::saveTouched)
                                         .action("openTouched:", &QueryDataController::openTouched);
    return table;
}

void QueryDataController::executeQuery(const Query& query) {
    if (!query.isAsync) return;
    // Only a studio runs statements: no other screen is their delegate.
    auto editing = editor();
    // With no editor attached the delegate is null, and a context lookup below starts from no
    // parent.
    auto studio = editing ? host() : nullptr;
    auto parameters = std::make_shared<Array>(Array{Value(query.query), Value(query.nonquery)});
    // The context goes last: three parameters for a module with a context column, two without. A
    // kept empty string still counts as kept and stops a new lookup.
    if (module_.contextColumn) parameters->push_back(context_ ? *context_ : contextIn(studio ? studio->parent() : nullptr));
    // A statement's result is shown as it comes: its message, and its tables when it has any
    // (a statement that changes rows has none). Rows without columns cannot be shown: such a
    // result is told as unreadable.
    BridgeCaller::InvokeMatrix(token_, module_.scriptType, "Execute", Dictionary{{"PageSize", Value(-1)}}, parameters,
                               ReplyNeed::result("The bridge's reply cannot be read: a table of the result holds rows but no columns."),
                               studio, nullptr, query.tag, false);
    if (editing) editing->holdUntilAnswered();
}

void QueryDataController::keepContext(const ParentPtr& parent) {
    if (module_.contextColumn) context_ = contextIn(parent);
}

// Call this only for a module that has a context column, as the optional is dereferenced
// unchecked.
Value QueryDataController::contextIn(const ParentPtr& parent) const {
    Value context = getColumnValueInScreen(Value(module_.contextScreen), *module_.contextColumn, parent);
    return context.isNone() ? Value("") : context;
}

std::optional<std::string> QueryDataController::currentText(const char* message) const {
    auto studio = editor();
    std::optional<std::string> text = studio ? studio->currentQuery() : std::nullopt;
    // No studio, no current tab and an empty text all end in the same message; a text of blanks
    // alone passes.
    if (!text || text->empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(message), false);
        return std::nullopt;
    }
    return text;
}

void QueryDataController::mailTouched(const Value&) {
    if (auto text = currentText("There is no query to email."))
        MailHelper::sendEmailTo(mailRecipient, "Script", *text, viewController());
}

void QueryDataController::homeTouched(const Value&) {
    auto studio = editor() ? host() : nullptr;
    if (studio) studio->poptoscreen(module_.homeScreen);
}

void QueryDataController::saveTouched(const Value&) {
    if (!currentText("There is no query to save.")) return;
    auto studio = editor();
    // An untitled tab gives an empty name and so ".sql"; "report" becomes "report.sql", while
    // "report.txt" stays as it is.
    std::string name = studio->currentTabTitle().value_or("");
    // A lone dot is no extension.
    if (std::filesystem::path(name).extension().string().size() <= 1) name += ".sql";
    studio->showQueryFileDialog(true, name, LocalizedStrings::getLocalizedString("Save Query"));
}

void QueryDataController::openTouched(const Value&) {
    if (auto studio = editor()) studio->showQueryFileDialog(false, "*.sql", LocalizedStrings::getLocalizedString("Open Query"));
}
