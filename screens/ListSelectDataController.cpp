/*
 * Turns the choices held by the host's chooser into menu tiles and passes an opened tile's row
 * back to it. The chooser is fetched anew for each load and tap, and subclasses change the tiles'
 * images by overriding tilesOf.
 */
#include "screens/ListSelectDataController.h"

#include "screens/DataControllerHost.h"

std::shared_ptr<ListChoices> ListSelectDataController::listChoices() const {
    auto screen = host();
    return screen ? screen->listChoices() : nullptr;
}

std::vector<std::string> ListSelectDataController::choiceTexts(const ListChoices& chooser) {
    std::vector<std::string> texts;
    texts.reserve(chooser.choices().size());
    for (const Value& row : chooser.choices()) texts.push_back(row.stringValue());
    return texts;
}

Array ListSelectDataController::tilesOf(const ListChoices& chooser) const {
    return buildContentMenu(choiceTexts(chooser), chooser.choiceImage());
}

void ListSelectDataController::loadData(const ParentPtr&) {
    auto chooser = listChoices();
    // Without a chooser or choices the current rows stay as they are, rather than being emptied.
    if (!chooser || chooser->choices().empty()) return;
    replaceRows(tilesOf(*chooser));
}

void ListSelectDataController::tapOnDisclosure(std::uint64_t row) {
    if (auto chooser = listChoices()) chooser->choose(getRowData(row), std::int64_t(row));
}

void ListSelectDataController::searchData(const std::string& text) {
    // An empty text goes to the inherited search instead of the tile filter.
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    filterRows(getMenuSearchBlock(text));
}
