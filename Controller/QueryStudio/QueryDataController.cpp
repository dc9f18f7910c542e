#include "Controller/QueryStudio/QueryDataController.h"

#include <filesystem>

#include "foundation/LocalizedStrings.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/StelvaneAppDelegate.h"

QueryDataController::QueryDataController(const ServerModule& module) : module_(module), token_(BridgeCaller::AppToken()) {}

const ActionTable& QueryDataController::classActions() {
    static const ActionTable table = ActionTable::declare<QueryDataController>(BaseDataController::classActions())
                                         .action("mailTouched:", &QueryDataController::mailTouched)
                                         .action("homeTouched:", &QueryDataController::homeTouched)
                                         .action("saveTouched:", &QueryDataController::saveTouched)
                                         .action("openTouched:", &QueryDataController::openTouched);
    return table;
}

std::shared_ptr<QueryStudioViewController> QueryDataController::queryViewController() const {
    return std::dynamic_pointer_cast<QueryStudioViewController>(viewController());
}

void QueryDataController::executeQuery(const Query& query) {
    if (!query.isAsync) return;
    auto studio = queryViewController();
    auto parameters = std::make_shared<Array>(Array{Value(query.query), Value(query.nonquery)});
    if (module_.contextColumn) {
        Value context = getColumnValueInScreen(Value(module_.contextScreen), *module_.contextColumn, studio ? studio->parent() : nullptr);
        parameters->push_back(context.isNone() ? Value("") : std::move(context));
    }
    BridgeCaller::InvokeMatrix(token_, module_.scriptType, "Execute", Dictionary{{"PageSize", Value(-1)}}, parameters, studio, nullptr,
                               query.tag, false);
    if (auto application = StelvaneAppDelegate::ApplicationDelegate(); application && studio)
        application->setAsyncQueryViewController(studio);
}

std::optional<std::string> QueryDataController::currentText(const char* message) const {
    auto studio = queryViewController();
    std::optional<std::string> text = studio ? studio->currentQuery() : std::nullopt;
    if (!text || text->empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(message), false);
        return std::nullopt;
    }
    return text;
}

void QueryDataController::mailTouched(const Value&) {
    if (auto text = currentText("There is no query to email."))
        MailHelper::sendEmailTo(mailRecipient, "Script", *text, queryViewController());
}

void QueryDataController::homeTouched(const Value&) {
    if (auto studio = queryViewController()) studio->poptoscreen(module_.homeScreen);
}

void QueryDataController::saveTouched(const Value&) {
    if (!currentText("There is no query to save.")) return;
    auto studio = queryViewController();
    std::string name = studio->currentTabTitle().value_or("");
    // A lone dot is no extension.
    if (std::filesystem::path(name).extension().string().size() <= 1) name += ".sql";
    studio->showLocalFileBrowser(true, name, "sql", "", LocalizedStrings::getLocalizedString("Save Query"), studio);
}

void QueryDataController::openTouched(const Value&) {
    if (auto studio = queryViewController())
        studio->showLocalFileBrowser(false, "*.sql", "sql", "", LocalizedStrings::getLocalizedString("Open Query"), studio);
}
