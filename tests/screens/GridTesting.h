#pragma once

// Grid screens under test: the real grid controllers and scenes, and a data controller of
// tiles that loads at once from what the test gives it and records the actions it runs.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/UIImage+Themed.h"
#include "platform/ui/UICollectionView.h"
#include "screens/GenericRowViewController.h"
#include "screens/MainCollectionViewController.h"
#include "screens/ScreenClasses.h"
#include "tests/screens/ScreenTesting.h"

// Whether the two pictures are the same pixel for pixel.
inline bool samePicture(const UIImagePtr& a, const UIImagePtr& b) {
    if (!a || !b || a->bitmap().width() != b->bitmap().width() || a->bitmap().height() != b->bitmap().height()) return false;
    for (int y = 0; y < a->bitmap().height(); ++y)
        for (int x = 0; x < a->bitmap().width(); ++x)
            if (!(a->bitmap().pixel(x, y) == b->bitmap().pixel(x, y))) return false;
    return true;
}

// One tile per text; the image of each, when given.
struct TileSpec {
    std::string text;
    std::string image;
};

class TileData : public TableDataController {
public:
    std::string className() const override { return "TileData"; }
    static const ActionTable& classActions() {
        static const ActionTable table = ActionTable::declare<TileData>(TableDataController::classActions())
                                             .action("removeTouched:", &TileData::removeTouched)
                                             .action("editTouched:", &TileData::editTouched)
                                             .action("addTouched:", &TileData::addTouched);
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    // What every new data controller of this class loads and answers.
    static inline std::vector<TileSpec> tiles;
    static inline std::optional<std::int8_t> buttons;
    static inline std::map<std::uint64_t, std::optional<std::string>> dynamicImages;
    // The shown table's pages: current, total; no table when not set.
    static inline std::optional<std::pair<std::uint64_t, std::uint64_t>> pages;

    void loadData(const ParentPtr&) override {
        ++loads;
        Array rows;
        for (const TileSpec& spec : tiles) rows.emplace_back(MenuGridData::initWithMenu(spec.text, spec.image));
        setRows(std::move(rows));
        if (!pages) return;
        auto table = std::make_shared<ResponseTable>();
        table->CurrentPage = pages->first;
        table->TotalPages = pages->second;
        setTable(table);
    }
    // Tiles match by their text.
    void searchData(const std::string& text) override {
        if (text.empty()) TableDataController::searchData(text);
        else filterRows(getMenuSearchBlock(text));
    }
    std::optional<std::int8_t> tilesButtons() override { return buttons; }
    std::optional<std::string> getDynamicImage(std::uint64_t row) override {
        auto found = dynamicImages.find(row);
        return found == dynamicImages.end() ? std::nullopt : found->second;
    }
    void tapOnItem(std::uint64_t row) override {
        TableDataController::tapOnItem(row);
        tappedItems.push_back(row);
    }
    void tapOnDisclosure(std::uint64_t row) override { opened.push_back(row); }

    // The grid's selected row when each action ran.
    void removeTouched(const Value&) { removed.push_back(selected()); }
    void editTouched(const Value&) { edited.push_back(selected()); }
    void addTouched(const Value&) { ++adds; }

    std::int64_t selected() const {
        auto grid = mainGridViewController();
        return grid ? grid->selectedRow() : -2;
    }

    int loads = 0;
    int adds = 0;
    std::vector<std::int64_t> removed;
    std::vector<std::int64_t> edited;
    std::vector<std::uint64_t> tappedItems;
    std::vector<std::uint64_t> opened;
};

class GridScreenTest : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerScreenClasses();
        registerClass(Class<Object>::of<TileData>("TileData"));
        UIStoryboard::mainStoryboard()->removeAll();
        registerScreenScenes(*UIStoryboard::mainStoryboard());
        TileData::tiles = {};
        TileData::buttons = std::nullopt;
        TileData::dynamicImages = {};
        TileData::pages = std::nullopt;
    }

    // A tile screen over TileData.
    static BridgeScreenDataPtr tileScreen(bool disclosure = true) {
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = "SCREEN_TILES";
        screen->title = "Tiles";
        screen->dataController = Class<BaseDataController>::named("TileData");
        screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
        screen->buttonBits = BitManager::createButtonVector({1, 2, 3, 4});
        screen->disclosure = disclosure;
        return screen;
    }
    static std::vector<TileSpec> numberedTiles(int count, const std::string& image = "") {
        std::vector<TileSpec> made;
        for (int i = 0; i < count; ++i) made.push_back({"Tile " + std::to_string(i), image});
        return made;
    }

    // A grid screen of the record at the root of a navigation controller on the window, shown.
    template <class Grid = MainCollectionViewController>
    std::shared_ptr<Grid> showMain(UIDriver& driver, ScreenDataPtr screen, ParentPtr parent = nullptr) {
        auto grid = std::make_shared<Grid>();
        grid->setScreen(std::move(screen));
        grid->setParent(std::move(parent));
        navigation = std::make_shared<UINavigationController>(grid);
        driver.setRoot(navigation);
        driver.settle();
        return grid;
    }
    static std::shared_ptr<TileData> tileData(const MainCollectionViewControllerPtr& grid) {
        return std::dynamic_pointer_cast<TileData>(grid->dataController());
    }
    // The content view of the row's cell, laid out; nullptr when the row has no cell.
    static UIView* content(const MainCollectionViewControllerPtr& grid, std::int64_t row) {
        grid->gridCollectionView()->layoutIfNeeded();
        auto cell = grid->gridCollectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0));
        return cell ? cell->contentView() : nullptr;
    }
};
