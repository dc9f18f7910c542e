/*
 * Applies a constant table row to a screen record. Fields the row leaves unset keep what the
 * record already holds, so defaults or inherited values must be in place before fill runs. Lists
 * replace the record's own as a whole, whereas recipe entries are added to those already there.
 */
#include "screens/ScreenTableRow.h"

#include <vector>

#include "screens/BridgeScreenData.h"

namespace {

// Null means "not set", but an empty text is written and clears the field.
void setText(std::string& field, const char* text) {
    if (text) field = text;
}

// The entries of a null-terminated list, in order.
std::vector<std::string> texts(std::span<const char* const> list) {
    std::vector<std::string> items;
    for (const char* item : list) {
        if (!item) break;
        items.emplace_back(item);
    }
    return items;
}

}  // namespace

void ScreenTableRow::fill(BridgeScreenData& record) const {
    setText(record.id, id);
    setText(record.title, title);
    if (dataController) record.dataController = Class<BaseDataController>::named(dataController);
    if (rowView) record.rowView = Class<RowViewContoller>::named(rowView);
    if (alternateRowView) record.alternateRowView = Class<RowViewContoller>::named(alternateRowView);
    // Counts the ids before the first 0: {7, 27, 5, 0, ...} gives 3. The size test comes first, so
    // a row using all twelve places needs no closing 0.
    std::size_t buttonCount = 0;
    while (buttonCount < std::size(buttons) && buttons[buttonCount] != 0) ++buttonCount;
    if (buttonCount > 0) record.buttonBits = BitManager::createButtonVector(std::span(buttons, buttonCount));
    setText(record.childscreen, childscreen);
    if (childScreens[0]) record.childScreens = texts(childScreens);
    setText(record.toSegue, toSegue);
    setText(record.brigeType, brigeType);
    setText(record.bridgeMethod, bridgeMethod);
    fillParameters(record.bridgeParameters, bridgeParameters);
    setText(record.determinBridgeParameters, determinBridgeParameters);
    if (keyFields[0]) record.keyFields = texts(keyFields);
    setText(record.bridgeEntity, bridgeEntity);
    setText(record.titleField, titleField);
    setText(record.image, image);
    // A row can only switch a flag on; its false can't be told from "not set" and leaves the
    // record's value.
    if (disclosure) record.disclosure = true;
    if (contentismenu) record.contentismenu = true;
    if (detailViewController) record.detailViewController = Class<DetailForm>::named(detailViewController);
    setText(record.toolbarMethod, toolbarMethod);
}

// The column name is the key and the screen the value.
void ScreenTableRow::fillParameters(OrderedDictionary& recipe, std::span<const Parameter> parameters) {
    for (const Parameter& parameter : parameters) {
        if (!parameter.name) break;
        recipe.setObject(Value(parameter.screen), parameter.name);
    }
}
