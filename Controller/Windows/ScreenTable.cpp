/*
 * Keeps a module's screens as rows and copies the row of a given id into a BridgeScreenData. Rows
 * name their classes as text, and fill() turns those names into Class objects through named().
 */
#include "Controller/Windows/ScreenTable.h"

namespace {

template <class T>
Class<T> named(const std::string& name) {
    // An empty name gives an empty Class without a lookup.
    return name.empty() ? Class<T>() : Class<T>::named(name);
}

}  // namespace

// Completes a row for a menu screen. A data controller already given is kept, while the row view,
// flags and buttons are overwritten.
ScreenTable::Row ScreenTable::menu(Row row) {
    if (row.dataController.empty()) row.dataController = "MetroDataController";
    row.rowView = "GenericRowViewController";
    row.contentismenu = true;
    row.disclosure = true;
    row.buttons = {12};
    return row;
}

ScreenTable::ScreenTable(std::vector<Row> rows) : rows_(std::move(rows)) {}

const ScreenTable::Row* ScreenTable::row(std::string_view screenId) const {
    // With duplicate ids the first row wins. The pointer returned points into rows_ and lives no
    // longer than the table.
    for (const Row& row : rows_)
        if (row.id == screenId) return &row;
    return nullptr;
}

void ScreenTable::fill(BridgeScreenData& screen, const std::string& screenId, const ParentPtr& parent) const {
    screen.id = screenId;
    // Set before the lookup, so a screen without a row gets it too; a toSegue in the row replaces
    // it further down.
    if (parent) screen.toSegue = parent->nextSegue();
    const Row* found = row(screenId);
    if (!found) return;
    const Row& row = *found;
    screen.title = row.title;
    screen.titleField = row.titleField;
    screen.dataController = named<BaseDataController>(row.dataController);
    screen.rowView = named<RowViewContoller>(row.rowView);
    screen.alternateRowView = named<RowViewContoller>(row.alternateRowView);
    screen.contentismenu = row.contentismenu;
    screen.disclosure = row.disclosure;
    // A row without buttons leaves the screen's buttonBits as they were.
    if (!row.buttons.empty()) screen.buttonBits = BitManager::createButtonVector(row.buttons);
    screen.brigeType = row.brigeType;
    screen.bridgeMethod = row.bridgeMethod;
    // setObject takes the value first and the key second, so the ancestor is stored under its
    // column.
    for (const auto& [column, ancestor] : row.bridgeParameters) screen.bridgeParameters.setObject(Value(ancestor), column);
    screen.determinBridgeParameters = row.determinBridgeParameters;
    screen.keyFields = row.keyFields;
    screen.bridgeEntity = row.bridgeEntity;
    screen.image = row.image;
    screen.childScreens = row.childScreens;
    screen.childscreen = row.childscreen;
    if (!row.toSegue.empty()) screen.toSegue = row.toSegue;
    screen.determineChildScreen = row.determineChildScreen;
    screen.toolbarMethod = row.toolbarMethod;
    screen.selectMethod = row.selectMethod;
    screen.detailViewController = named<DetailForm>(row.detailViewController);
}
