#include "screens/ListSelectDataController.h"

#include "screens/ListSelectViewController.h"

std::shared_ptr<ListSelectViewController> ListSelectDataController::listSelectViewController() const {
    return std::dynamic_pointer_cast<ListSelectViewController>(viewController());
}

std::vector<std::string> ListSelectDataController::choiceTexts(const ListSelectViewController& chooser) {
    std::vector<std::string> texts;
    texts.reserve(chooser.rows.size());
    for (const Value& row : chooser.rows) texts.push_back(row.stringValue());
    return texts;
}

Array ListSelectDataController::tilesOf(const ListSelectViewController& chooser) const {
    return buildContentMenu(choiceTexts(chooser), chooser.image);
}

void ListSelectDataController::loadData(const ParentPtr&) {
    auto chooser = listSelectViewController();
    if (!chooser || chooser->rows.empty()) return;
    replaceRows(tilesOf(*chooser));
}

void ListSelectDataController::tapOnDisclosure(std::uint64_t row) {
    auto chooser = listSelectViewController();
    if (!chooser || !chooser->listSelectHandler) return;
    chooser->listSelectHandler(getRowData(row), std::int64_t(row));
}

void ListSelectDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    filterRows(getMenuSearchBlock(text));
}
