/*
 * Builds the list's headers, widths and cells from the module's columns, and checks a server
 * before it is saved. Headers, widths and cells are made by walking module_.columns in the same
 * order, so one index means the same column in all of them. The checks read the record itself, so
 * the form's values must already be in the server when validationMessages runs; the inherited
 * saveRow goes on to save only when the returned list is empty.
 */
#include "Controller/Modules/DatabaseServerDataController.h"

#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"

namespace {

using Field = DatabaseServerModule::Field;

constexpr std::uint64_t editButton = 2;
constexpr std::int64_t highestPort = 65535;

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

Value cell(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }
// Only an absent port gives an empty cell; a stored 0 is a value and gives a cell holding 0.
Value cell(const std::optional<std::int64_t>& number) { return number ? Value(static_cast<long long>(*number)) : Value(); }

Value fieldValue(const Server& server, Field field) {
    switch (field) {
    case Field::Name: return cell(server.name());
    case Field::Server: return cell(server.server());
    case Field::Port: return cell(server.port());
    case Field::Database: return cell(server.database());
    case Field::User: return cell(server.user());
    case Field::Password: return Value();  // never shown
    }
    return Value();
}

// The stored password is the encrypted text: what the user typed is its clear text, and an
// emptied field encrypts to a text that is not empty.
bool hasPassword(const Server& server) {
    if (isEmpty(server.password())) return false;
    const std::optional<std::string> clear = CryptoHelper::decrypt(*server.password());
    // A text that cannot be decrypted counts as no password, just like one that decrypts to
    // nothing.
    return clear && !clear->empty();
}

bool holds(const Server& server, Field field) {
    switch (field) {
    case Field::Name: return !isEmpty(server.name());
    case Field::Server: return !isEmpty(server.server());
    // 1 and 65535 pass, 0 and 65536 fail, and so does an absent port. Oracle's default of 0 would
    // fail too, but that module's checks do not include the port.
    case Field::Port: return server.port() && *server.port() >= 1 && *server.port() <= highestPort;
    case Field::Database: return !isEmpty(server.database());
    case Field::User: return !isEmpty(server.user());
    case Field::Password: return hasPassword(server);
    }
    return false;
}

}  // namespace

// module_ refers into the static table instead of copying the row, so it must not be read once the
// program's statics are destroyed.
DatabaseServerDataController::DatabaseServerDataController(const std::string& application)
    : ModuleServersDataController(application, DatabaseServerModule::forApplication(application).image),
      module_(DatabaseServerModule::forApplication(application)) {}

// ----- Columns -----

std::vector<std::string> DatabaseServerDataController::columnHeaders() {
    std::vector<std::string> headers;
    for (const DatabaseServerModule::Column& column : module_.columns) headers.push_back(column.header());
    return headers;
}

std::vector<double> DatabaseServerDataController::columnWidths() {
    std::vector<double> widths;
    for (const DatabaseServerModule::Column& column : module_.columns) widths.push_back(column.width);
    return widths;
}

Array DatabaseServerDataController::columnValues(std::uint64_t row) {
    auto server = getRowData(row).asObjectOf<Server>();
    // A row that holds no Server gives no cells at all, not a row of empty ones.
    if (!server) return {};
    Array values;
    for (const DatabaseServerModule::Column& column : module_.columns) values.push_back(fieldValue(*server, column.field));
    return values;
}

// ----- Checks -----

bool DatabaseServerDataController::isDuplicateName(const std::string& name) const {
    // The list's rows, not a fetch: fetching would discard the edits being checked.
    for (const Value& row : rows()) {
        auto other = row.asObjectOf<Server>();
        if (!other || other->name() != name) continue;
        if (lastClickedButton() != editButton) return true;
        return other != selectedRowData().asObjectOf<Server>();
    }
    return false;
}

void DatabaseServerDataController::prepareNewServer(Server& server) {
    // An absent default leaves the field as it was: PostgreSQL sets port 5432 and does not touch
    // the database, SQL Server sets neither.
    if (module_.defaultPort) server.setPort(*module_.defaultPort);
    if (module_.defaultDatabase) server.setDatabase(*module_.defaultDatabase);
}

std::vector<std::string> DatabaseServerDataController::validationMessages(const Server& server) {
    std::vector<std::string> messages;
    if (!holds(server, Field::Name)) messages.push_back(LocalizedStrings::NameInvalid());
    else if (isDuplicateName(*server.name())) messages.push_back(module_.duplicateMessage());
    // The loop does not stop at the first failure, so one save tells everything: a PostgreSQL
    // server with only its port 5432 filled in gives four messages, for name, server, user and
    // password.
    for (const DatabaseServerModule::Check& check : module_.checks)
        if (!holds(server, check.field)) messages.push_back(check.message());
    return messages;
}
