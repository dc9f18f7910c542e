#pragma once

// The list chooser: one tile per choice its screen (a ListSelectViewController) was given,
// under the chooser's image; opening a tile hands it and its index to the chooser's handler.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/ListChoices.h"
#include "screens/TableDataController.h"

class ListSelectDataController : public TableDataController {
public:
    std::string className() const override { return "ListSelectDataController"; }

    // What the chooser was given, as its host offers it; nullptr when the screen is not one.
    std::shared_ptr<ListChoices> listChoices() const;

    // Tiles of the chooser's choices; nothing without choices. No bridge call.
    void loadData(const ParentPtr& parent) override;
    bool isAsyncLoad() const override { return false; }
    // The chooser's handler with the tile at that index and the index.
    void tapOnDisclosure(std::uint64_t row) override;
    // Keeps the tiles whose text holds the text, case and accents aside.
    void searchData(const std::string& text) override;

protected:
    // The choices as texts.
    static std::vector<std::string> choiceTexts(const ListChoices& chooser);
    // The tiles of the chooser's choices.
    virtual Array tilesOf(const ListChoices& chooser) const;
};
