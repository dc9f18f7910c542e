#pragma once

// The view controller of every grid screen. On top of the grid host it picks the first screen,
// builds the Parent node and the child screen of every segue, loads the rows through the data
// controller and offers the screen's popups: the pager menu, the add/edit/delete menu, the
// filter and sort screens (popups on a pad, pushed screens on a phone), the picker of the
// tables of a multi-table answer, the add and edit form and the read-only detail of a row.
// Main queue only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ResponseColumn.h"
#include "bridge/ResponseRow.h"
#include "foundation/Theme.h"
#include "screens/AddEditDeleteProtocol.h"
#include "screens/CollectionViewController.h"
#include "screens/MenuItem.h"
#include "screens/PagingProtocol.h"

class MainCollectionViewController;
using MainCollectionViewControllerPtr = std::shared_ptr<MainCollectionViewController>;

class MainCollectionViewController : public CollectionViewController,
                                     public PagingProtocol,
                                     public AddEditDeleteProtocol,
                                     public HorizontalPickerViewDataSource,
                                     public HorizontalPickerViewDelegate,
                                     public ThemedSearchBarScreen {
public:
    // The read-only form of a response row, ready to push: the forms register it at start-up.
    using RowDetailMaker = std::function<UIViewControllerPtr(const std::string& title, const std::vector<ResponseColumnPtr>& columns,
                                                             const ResponseRowPtr& row,
                                                             const MainCollectionViewControllerPtr& parentController)>;
    static void setRowDetailMaker(RowDetailMaker maker);

    std::string className() const override { return "MainCollectionViewController"; }
    MainCollectionViewControllerPtr mainSelf() { return std::static_pointer_cast<MainCollectionViewController>(self()); }
    // The theme colours the grid's search bar with its bars.
    UISearchBar* themedSearchBar() const override { return searchBar(); }

    // Alone on its stack without a screen, it is the bridge list; titled by its data controller.
    void initProperties() override;
    void loadData() override;
    // The table picker of a multi-table answer (dropped when the answer has one table), the
    // row an add made selected where the data controller knows it, then the grid's part.
    void afterLoad() override;

    MenuGridDataPtr getMenuGridData(std::uint64_t row) override;
    void tapOnDisclosure(std::uint64_t row) override;
    void tapOnItem(std::uint64_t row) override;
    ParentPtr createParent() override;

    // ----- Child screens -----

    // The destination's node holds the selected row; its screen is the one the sender's
    // SegueRequest names (a menu: the tapped tile's), the query screens for their own segues.
    void prepareForSegue(UIStoryboardSegue& segue, const Value& sender) override;
    // Opens that screen as this one's child through the segue.
    void showScreen(const std::string& screenId, const std::string& segue) override;
    // A "FileBrowserViewController" scene of this grid's interface resource, on the node of the
    // selected row, pushed on this grid's navigation stack.
    std::shared_ptr<FileBrowserDialog> openFileBrowserLevel(const std::string& screenId, const std::string& title,
                                                            const std::function<void(FileBrowserDialog&)>& configure) override;
    // The filter ("InQuery") or sort ("Sort") screen: a popup on a pad, else a child screen
    // through the segue (the parent node's nextSegue when none is given).
    void showPopup(const std::string& kind, const std::optional<std::string>& segue = std::nullopt);
    void showFilterInPopup();
    void showSortInPopup();

    // ----- Paging and menus -----

    // Nothing when a one-page table would only load again; else the page from the start.
    void navigatePage(const std::string& paging) override;
    void showPagerPopup() override;
    void showAddEditDeletePopup() override;
    void AddEditDeleteAction(std::int64_t type) override;
    // A menu of the entries in a popup from the toolbar button; a menu without entries is
    // not shown. With closesOnChoice, choosing an entry closes the popup after its handler ran
    // (a handler that opens a popup of its own closes this one itself).
    void showMenuPopup(std::vector<MenuItemPtr> items, std::int64_t buttonId, bool closesOnChoice = false) override;

    // ----- The table picker -----

    void initPickerView();
    const HorizontalPickerViewPtr& pickerView() const { return pickerView_; }
    std::int64_t numberOfItemsInPickerView(HorizontalPickerView& pickerView) override;
    std::optional<std::string> titleForItem(HorizontalPickerView& pickerView, std::int64_t index) override;
    void didSelectItem(HorizontalPickerView& pickerView, std::int64_t index) override;

    // ----- Forms -----

    using BaseViewController::ShowDetail;
    // The screen's add and edit form for the object (a new one, or the selected row); nothing
    // without a form class.
    void ShowDetail(const Value& object) override;
    void ShowRowDetail(const ResponseRowPtr& row) override;
    // The done button of a popover: an add or edit form closed this way keeps nothing.
    void closebuttonClicked(PopoverController& popover) override;

private:
    void showGridInPopup(const char* screenId);
    void dropPickerView();

    HorizontalPickerViewPtr pickerView_;
};
