/*
 * Keeps the columns of the table being designed: loads them from the bridge, lets the column form
 * add and edit them in memory, then sends them all back to get a script. addRow and editRow give
 * the form a TableColumn, and saveRow checks it and writes it into the loaded response table, from
 * which the script takes its columns. Two modes are in play: designerMode() tells whether the
 * table is new, lastClickedButton() whether the column is. editedRow_ ties an open form to its
 * row, so it has to be set before the form is shown.
 */
#include "Controller/TableDesigner/TableDesignerDataController.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Controller/Modules/ScriptAnswer.h"
#include "bridge/BridgeCaller.h"
#include "bridge/BridgeLookup.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Util.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// The entry that stands for no type: it heads the type list, a new column starts on it, and
// validation refuses it. The column form falls back on the same text, so the two must stay equal.
constexpr const char* kNone = "None";

// Control characters have no place in a table or column name; the bridge would build a
// script around them.
bool isValidName(const std::optional<std::string>& name) {
    if (!name || name->empty()) return false;
    // The unsigned parameter matters: as a signed char, the bytes of a UTF-8 letter such as "é"
    // would be negative and count as below 0x20.
    return std::none_of(name->begin(), name->end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A number cell: whole numbers as integers, so the bridge reads 50 rather than 50.0.
Value numberCell(const std::optional<double>& number) {
    if (!number) return Value();
    const double value = *number;
    // The bound lies just under 2^53 (about 9.007e15), up to which a double holds every whole
    // number exactly, and it keeps the cast within the integer's range. So 50.0 becomes 50, while
    // 2.5 stays a double.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) return Value(std::int64_t(value));
    return Value(value);
}

// Text counts by the number it starts with: "10 bytes" reads as 10. Text without one, such as
// "max", is treated like an absent cell, giving 0 or nothing as the module's row says.
std::optional<double> numberOf(const Value& cell, bool absentReadsZero) {
    if (cell.isNumber()) return cell.doubleValue();
    if (cell.isString() && !cell.asString().empty()) {
        std::istringstream text(cell.asString());
        double value = 0;
        if (text >> value) return value;
    }
    if (absentReadsZero) return 0.0;
    return std::nullopt;
}

// The words of a cell such as MySQL's EXTRA ("auto_increment", "on update CURRENT_TIMESTAMP").
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Compares whole words, so a longer word that merely contains this one does not match.
bool hasWord(const std::string& text, const std::string& word) {
    const std::vector<std::string> words = wordsOf(text);
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The text with the word added or taken out; the other words keep their order.
std::string withWord(const std::string& text, const std::string& word, bool on) {
    std::vector<std::string> words = wordsOf(text);
    // Taken out first even when it is to be added, so it ends up there once at most. Adding
    // "auto_increment" to "on update CURRENT_TIMESTAMP" gives "auto_increment on update
    // CURRENT_TIMESTAMP"; taking it out again gives back the old text.
    words.erase(std::remove(words.begin(), words.end(), word), words.end());
    if (on) words.insert(words.begin(), word);
    std::string joined;
    for (const std::string& each : words) joined += (joined.empty() ? "" : " ") + each;
    return joined;
}

}  // namespace

const ActionTable& TableDesignerDataController::classActions() {
    using Self = TableDesignerDataController;
    // Extends the base controller's actions, so those stay reachable by name. scriptTouched gives
    // no result, hence the empty Value.
    static const ActionTable table =
        ActionTable::declare<Self>(TableDataController::classActions())
            .action("tableParameters", [](Self& self, const Value&) { return self.tableParameters(); })
            .action("scriptTouched:", [](Self& self, const Value& sender) {
                self.scriptTouched(sender);
                return Value();
            });
    return table;
}

// Whether the table is new or existing, taken from the button that opened the designer; any button
// but edit counts as add.
std::uint64_t TableDesignerDataController::designerMode() const {
    if (mode_) return *mode_;
    auto controller = host();
    const ParentPtr parent = controller ? controller->parent() : nullptr;
    BaseDataControllerPtr opener = parent ? parent->dataController() : nullptr;
    // Not stored in mode_, so a later call can still find the opener and settle the mode.
    if (!opener) return addMode;
    // Fixed for the designer's life: the tables screen's button changes once it reloads.
    mode_ = opener->lastClickedButton() == editMode ? editMode : addMode;
    return *mode_;
}

Value TableDesignerDataController::valueOnScreen(const std::string& screenId, const std::string& column) const {
    auto controller = host();
    return getColumnValueInScreen(Value(screenId), column, controller ? controller->parent() : nullptr);
}

// ----- Columns -----

void TableDesignerDataController::loadData(const ParentPtr&) {
    // Called for its effect: it settles the mode before the tables screen can reload and change
    // its button.
    designerMode();
    // With the columns already here nothing is asked again, which also keeps the edits made in
    // memory.
    if (response()) {
        columnsRequested_ = false;
        return;
    }
    Dictionary request;
    request.set("PageSize", Value(-1));
    columnsRequested_ = loadPageData(request);
}

ReplyNeed TableDesignerDataController::pageNeed() const {
    // Only the name and type cells are named as needed. Other cells that a reply lacks are added
    // by ensureColumn when a column is written.
    return ReplyNeed::table({design_.nameCell, design_.typeCell}, "The table's columns could not be loaded.");
}

// The values are told apart by position alone. For SQL Server they are table, schema, database,
// and a new table sends "", "" and the database. For MySQL and Oracle they are table and then
// database or owner, and a new table sends two empty texts.
Value TableDesignerDataController::tableParameters() {
    const bool editing = isEditingTable();
    Array parameters;
    const auto fromTable = [&](const std::string& column) {
        parameters.push_back(editing ? valueOnScreen(design_.tablesScreen, column) : Value(""));
    };
    fromTable(design_.tableNameColumn);
    if (design_.hasSchema()) {
        fromTable(design_.schemaColumn);
        parameters.push_back(valueOnScreen(design_.contextScreen, design_.contextColumn));
    } else {
        // MySQL and Oracle name the database or owner only for an existing table.
        parameters.push_back(editing ? valueOnScreen(design_.contextScreen, design_.contextColumn) : Value(""));
    }
    return Value(std::move(parameters));
}

// ----- Data types -----

void TableDesignerDataController::fetchDataTypes(const TableDesign& design, const std::weak_ptr<BridgeCallerProtocol>& delegate,
                                                 std::function<void(std::optional<std::vector<std::string>> types)> done) {
    // Static, and the callback holds only `done`, so the request does not depend on a designer
    // staying alive.
    BridgeLookup::InvokeAppSingle(design.bridgeType, design.dataTypesMethod, std::make_shared<Array>(),
                                  ReplyNeed::list("The bridge's answer holds no data types."), delegate, Value(),
                                  [done = std::move(done)](const BridgeResponsePtr& reply) {
                                      std::optional<std::vector<std::string>> listed = replyList(reply);
                                      // A missing list is passed on as nullopt, not as "None"
                                      // alone, so that the caller can tell a failure from an
                                      // answer and keep nothing of it.
                                      if (!listed) return done(std::nullopt);
                                      std::vector<std::string> types = {kNone};
                                      types.insert(types.end(), listed->begin(), listed->end());
                                      done(std::move(types));
                                  });
}

// Before the types are fetched this is "None" alone. With "None" and "int" kept, editing a column
// of type "geometry" offers "None", "int", "geometry"; the kept list itself is not changed.
std::vector<std::string> TableDesignerDataController::getDataTypes() const {
    std::vector<std::string> types = dataTypes_.value_or(std::vector<std::string>{kNone});
    if (lastClickedButton() != editMode || !editedRow_) return types;
    const std::string own = cellText(*editedRow_, design_.typeCell);
    // A type the server's list lacks is offered anyway, so the column keeps it.
    if (std::find(types.begin(), types.end(), own) == types.end()) types.push_back(own);
    return types;
}

// ----- Column actions -----

void TableDesignerDataController::addRow() {
    // Forgets the row of an earlier edit, so a new column is not tied to it.
    editedRow_.reset();
    Value column = getnewRow();
    if (auto grid = mainGridViewController()) grid->ShowDetail(column);
}

Value TableDesignerDataController::getnewRow() {
    auto column = std::make_shared<TableColumn>();
    column->length = 0;
    column->precision = 0;
    column->scale = 0;
    Util::initObjectWithEmptyString(*column);
    // The form's type list starts on "None"; an empty type would leave it on nothing.
    column->type = kNone;
    return Value(column);
}

void TableDesignerDataController::editRow() {
    // Set before the form is shown, since the form's type list reads it. A selection that is not a
    // row clears it and opens nothing.
    editedRow_ = selectedRowData().asObjectOf<ResponseRow>();
    if (!editedRow_) return;
    // The form works on a separate TableColumn, so leaving it without saving does not change the
    // row.
    if (auto grid = mainGridViewController()) grid->ShowDetail(Value(columnFromRow(*editedRow_)));
}

// Takes the row out of the loaded table, which validation and the script read, and then gives the
// remaining rows to the screen, so the two agree. The bridge is not called here; it gets the
// remaining columns with the script.
bool TableDesignerDataController::deleteRow() {
    auto row = selectedRowData().asObjectOf<ResponseRow>();
    const ResponseTablePtr& list = table();
    if (!row || !list) return false;
    // Matches the row object itself, not its name, so another row with equal cells stays.
    list->Rows.erase(std::remove(list->Rows.begin(), list->Rows.end(), row), list->Rows.end());
    Array rows;
    for (const ResponseRowPtr& each : list->Rows) rows.emplace_back(each);
    replaceRows(std::move(rows));
    return true;
}

// Collects the messages instead of stopping at the first, so a bad name and a missing type are
// told together. An empty result means the column may be saved.
std::vector<std::string> TableDesignerDataController::validationMessages(const TableColumn& column) const {
    std::vector<std::string> messages;
    if (!isValidName(column.name)) {
        messages.push_back(LocalizedStrings::getLocalizedString("Column Name is invalid."));
    } else if (const ResponseTablePtr& list = table()) {
        // Only the first row of that name counts; an edited column may keep its own name.
        for (const ResponseRowPtr& row : list->Rows) {
            if (!row || cellText(*row, design_.nameCell) != *column.name) continue;
            // Rows are compared by identity. Renaming "Id" to "Code" while another row is called
            // "Code" finds that row and is refused; saving "Id" under its own name finds the
            // edited row and passes.
            if (lastClickedButton() != editMode || row != editedRow_)
                messages.push_back(LocalizedStrings::getLocalizedString("Duplicate Column."));
            break;
        }
    }
    if (!column.type || column.type->empty() || *column.type == kNone)
        messages.push_back(LocalizedStrings::getLocalizedString("Column Type is invalid."));
    return messages;
}

bool TableDesignerDataController::saveRow(const Value& row) {
    auto column = row.asObjectOf<TableColumn>();
    if (!column) return false;
    const ResponseTablePtr& list = table();
    if (!list) {
        // Without the table's columns there is nothing to add to: the form stays open.
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("The table's columns could not be loaded."), false);
        return false;
    }
    // Checked before anything is changed, so a refused save leaves the table as it was.
    const std::vector<std::string> messages = validationMessages(*column);
    if (!messages.empty()) {
        MessageHelper::ShowMultipleMessage(messages, false);
        return false;
    }
    ResponseRowPtr target;
    if (lastClickedButton() == editMode) {
        target = editedRow_;
        // Edit mode without a remembered row has nothing to write to.
        if (!target) return false;
    } else {
        // Rows are keyed by Order on the wire: a new one must not share a removed row's.
        std::uint64_t highest = 0;
        // Uses the highest Order rather than the row count: with 1, 2 and 4 present the new row
        // gets 5, where count plus one would give the 4 already taken. An empty table starts at 1.
        for (const ResponseRowPtr& each : list->Rows)
            if (each) highest = std::max(highest, each->Order);
        target = std::make_shared<ResponseRow>();
        target->Order = highest + 1;
        list->Rows.push_back(target);
        // The row goes into the screen's rows as well as the response table, as both lists have to
        // hold it.
        Array rows = this->rows();
        rows.emplace_back(target);
        replaceRows(std::move(rows));
    }
    // Adding and editing share this step. An edited row is changed in place, so its Order and the
    // cells the form does not show are kept.
    writeColumn(*column, *target);
    return true;
}

// The reverse of writeColumn, using the same cells and flag texts. Without a loaded table the
// column comes back with its defaults.
TableColumnPtr TableDesignerDataController::columnFromRow(const ResponseRow& row) const {
    auto column = std::make_shared<TableColumn>();
    const ResponseTablePtr& list = table();
    if (!list) return column;
    // Keeps an absent cell apart from an empty one, unlike cellText.
    const auto text = [&](const std::string& cell) -> std::optional<std::string> {
        const Value value = row.GetColumnValue(cell, list->Columns);
        if (value.isNone()) return std::nullopt;
        return value.stringValue();
    };
    const bool zero = design_.absentNumbersReadZero;
    column->name = text(design_.nameCell);
    column->type = text(design_.typeCell);
    column->length = numberOf(row.GetColumnValue(design_.lengthCell, list->Columns), zero);
    column->precision = numberOf(row.GetColumnValue(design_.precisionCell, list->Columns), zero);
    column->scale = numberOf(row.GetColumnValue(design_.scaleCell, list->Columns), zero);
    // An absent cell is not equal to the yes text, so it reads as false; so does any other
    // spelling.
    column->nullable = text(design_.nullable.column) == design_.nullable.yes;
    column->primarykey = text(design_.primarykey.column) == design_.primarykey.yes;
    if (design_.identity) {
        const std::string cell = text(design_.identity->column).value_or("");
        // MySQL's cell may hold several words, so "auto_increment" is looked for among them; SQL
        // Server's has to equal "Yes" as a whole.
        column->identity = design_.identityIsWord ? hasWord(cell, design_.identity->yes) : cell == design_.identity->yes;
    }
    column->defaultvalue = text(design_.defaultCell);
    return column;
}

// Absent texts are written as "", absent numbers as an empty Value.
void TableDesignerDataController::writeColumn(const TableColumn& column, ResponseRow& row) {
    const ResponseTablePtr& list = table();
    if (!list) return;
    const auto set = [&](const std::string& cell, const Value& value) {
        // Comes before the write, because the value is stored by looking its column up in the
        // table's list.
        ensureColumn(cell);
        row.SetColumnValue(cell, value, list->Columns);
    };
    // Spells the flag the module's way: a nullable column is "Yes" for SQL Server, "YES" for MySQL
    // and "Y" for Oracle.
    const auto flag = [](const TableDesign::Flag& flag, bool on) { return Value(on ? flag.yes : flag.no); };
    set(design_.nameCell, Value(column.name.value_or("")));
    set(design_.typeCell, Value(column.type.value_or("")));
    set(design_.lengthCell, numberCell(column.length));
    set(design_.precisionCell, numberCell(column.precision));
    set(design_.scaleCell, numberCell(column.scale));
    set(design_.nullable.column, flag(design_.nullable, column.nullable));
    set(design_.primarykey.column, flag(design_.primarykey, column.primarykey));
    if (design_.identity) {
        if (design_.identityIsWord) {
            // The cell's other words ("on update CURRENT_TIMESTAMP") stay.
            set(design_.identity->column,
                Value(withWord(cellText(row, design_.identity->column), design_.identity->yes, column.identity)));
        } else {
            set(design_.identity->column, flag(*design_.identity, column.identity));
        }
    }
    set(design_.defaultCell, Value(column.defaultvalue.value_or("")));
}

void TableDesignerDataController::ensureColumn(const std::string& name) {
    const ResponseTablePtr& list = table();
    // Runs before every cell written, and does nothing once the column is there.
    if (!list || list->isColumnExists(name)) return;
    // A reply that lacks the column would drop the user's value without a word.
    std::uint64_t highest = 0;
    // The new column goes after the highest Order in use, so it shares its place with none of
    // those present.
    for (const ResponseColumnPtr& each : list->Columns)
        if (each) highest = std::max(highest, each->Order);
    auto column = std::make_shared<ResponseColumn>();
    column->Name = name;
    column->Header = name;
    column->Order = highest + 1;
    column->Hide = "N";
    list->Columns.push_back(column);
}

// Reads an absent cell, or any cell while no table is loaded, as "". Callers that need to tell
// absent from empty use the cell's Value instead.
std::string TableDesignerDataController::cellText(const ResponseRow& row, const std::string& column) const {
    const ResponseTablePtr& list = table();
    if (!list) return std::string();
    const Value value = row.GetColumnValue(column, list->Columns);
    return value.isNone() ? std::string() : value.stringValue();
}

// ----- Script -----

std::optional<Array> TableDesignerDataController::scriptParameters() {
    // Gives nullopt once the user has been told what is missing, so the caller has nothing to add.
    // The table's name passes the same check as a column's, and a missing screen counts as an
    // invalid name.
    auto screen = header();
    const std::optional<std::string> name = screen ? std::optional(screen->tableName()) : std::nullopt;
    if (!isValidName(name)) {
        MessageHelper::ShowMessage(LocalizedStrings::InvalidTable(), false);
        return std::nullopt;
    }
    const ResponseTablePtr& list = table();
    // A table needs at least one column before a script is asked for, also when all of an existing
    // table's columns were deleted.
    if (!list || list->Rows.empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::NoColumns(), false);
        return std::nullopt;
    }
    const Value context = valueOnScreen(design_.contextScreen, design_.contextColumn);
    const Value columns(list->toDictionary());
    // The order is again what tells the values apart: name, database or owner, then columns. SQL
    // Server's longer list puts the schema second.
    if (!design_.hasSchema()) return Array{Value(*name), context, columns};
    // The screen is not null here: without it there was no name, and the method has already
    // returned.
    const std::optional<std::string> schema = screen->selectedSchema();
    if (!schema) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("No schema is available for the table."), false);
        return std::nullopt;
    }
    return Array{Value(*name), Value(*schema), context, columns, Value("S")};
}

void TableDesignerDataController::scriptTouched(const Value&) {
    std::optional<Array> parameters = scriptParameters();
    if (!parameters) return;
    // The reply may come after the designer is closed; the weak pointer lets it go, and the answer
    // is then dropped.
    std::weak_ptr<TableDesignerDataController> weak = std::static_pointer_cast<TableDesignerDataController>(shared_from_this());
    // The table's mode picks the script, not the column's: a column added to an existing table
    // still asks for "AlterTable".
    BridgeCaller::InvokeAppSingle(
        design_.bridgeType, isEditingTable() ? "AlterTable" : "CreateTable", std::make_shared<Array>(std::move(*parameters)),
        ScriptAnswer::need(), host(),
        [weak](const BridgeResponsePtr& reply) {
            if (auto self = weak.lock()) ScriptAnswer::openInQueryStudio(*self, reply);
        },
        Value());
}
