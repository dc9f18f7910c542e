/*
 * Turns a set of button bits into bar items and hands them to a view controller, either for the
 * bottom toolbar or for the right side of the navigation item. Both routes go through
 * createButtons, which walks a fixed table in position order and has getButton make an item for
 * each bit that is set. A tap later looks up the delegate through a weak reference and performs
 * the action named in the table. The bits must be set before a show call; with none set, no items
 * are made.
 */
#include "screens/ToolBar.h"

#include <algorithm>
#include <array>

#include "platform/foundation/ActionTable.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIViewController.h"

namespace {

// Each row gives id, image, action, tag and position. The rows stand in id order, not in display
// order: with bits 1, 4 and 12 set, the bar reads home (position 1), refresh (2), add (4). A tag
// alone does not tell buttons apart, as chart and filter share 39, and mail and share have 40. The
// array size must grow with a new row.
constexpr std::array<ToolBar::Button, 43> kButtons = {{
    {1, "add", "add:", 1, 4},
    {2, "edit", "edit:", 2, 5},
    {3, "delete", "remove:", 3, 6},
    {4, "refresh", "refresh:", 4, 2},
    {5, "query", "query:", 5, 13},
    {6, "next", "next:", 6, 9},
    {7, "search", "search:", 7, 10},
    {8, "script", "script:", 8, 14},
    {9, "mail", "mail:", 40, 34},
    {10, "dependency", "dependent:", 10, 15},
    {11, "reference", "reference:", 11, 16},
    {12, "home", "home:", 12, 1},
    {13, "size", "size:", 13, 17},
    {14, "start", "start:", 14, 19},
    {15, "stop", "stop:", 15, 20},
    {16, "note", "note:", 16, 22},
    {17, "history", "history:", 17, 21},
    {18, "unlock", "unlock:", 18, 23},
    {19, "undo", "undo:", 19, 24},
    {20, "checkin", "checkin:", 20, 25},
    {21, "checkout", "checkout:", 21, 26},
    {22, "pause", "pause:", 22, 27},
    {23, "restart", "restart:", 23, 28},
    {24, "suspend", "suspend:", 24, 29},
    {25, "help", "help:", 25, 30},
    {26, "calendar", "calendar:", 26, 31},
    {27, "detail", "detail:", 27, 32},
    {28, "settings", "settings:", 28, 33},
    {30, "addeditdelete", "addeditdelete:", 30, 3},
    {31, "save", "save:", 31, 8},
    {32, "open", "open:", 32, 7},
    {33, "video", "video:", 33, 37},
    {34, "quickstart", "quickstart:", 34, 36},
    {35, "expandcollapse", "expandcollapse:", 35, 38},
    {36, "sort", "sort:", 36, 12},
    {37, "columnselect", "columns:", 37, 39},
    {38, "order", "order:", 38, 40},
    {39, "chart", "chart:", 39, 18},
    {40, "share", "share:", 40, 35},
    {41, "filter", "filter:", 39, 11},
    {42, "tick", "apply:", 42, 41},
    {43, "sendicloud", "sendicloud:", 43, 42},
    {44, "databaset", "database:", 44, 43},
}};

// The buttons left to right.
const std::vector<const ToolBar::Button*>& buttonsInPositionOrder() {
    // Sorted once, on the first call. The pointers stay valid because the table lives as long as
    // the program. Positions must stay distinct, since std::sort promises no order between equal
    // ones.
    static const std::vector<const ToolBar::Button*> ordered = [] {
        std::vector<const ToolBar::Button*> buttons;
        for (const ToolBar::Button& button : kButtons) buttons.push_back(&button);
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->position < b->position; });
        return buttons;
    }();
    return ordered;
}

}  // namespace

std::span<const ToolBar::Button> ToolBar::buttons() { return kButtons; }

const ToolBar::Button* ToolBar::button(std::uint32_t id) {
    auto found = std::find_if(kButtons.begin(), kButtons.end(), [id](const Button& b) { return b.id == id; });
    return found == kButtons.end() ? nullptr : &*found;
}

ToolBarPtr ToolBar::initWithDelgate(const std::shared_ptr<Object>& delegate) {
    auto toolbar = std::make_shared<ToolBar>();
    toolbar->delegate_ = delegate;
    return toolbar;
}

// The button keeps the delegate set at this moment; a later setDelegate reaches only buttons made
// after it.
ImageButtonPtr ToolBar::getButton(std::uint32_t id) const {
    const Button* description = button(id);
    if (!description) return nullptr;
    ImageButtonPtr item = ImageButton::initWithColorImage(description->image, nullptr, description->tag);
    // Neither the delegate nor the item is kept alive by the tap.
    std::weak_ptr<Object> weakDelegate = delegate_;
    std::weak_ptr<ImageButton> weakItem = item;
    // The action is a string literal of the static table, so the closure can hold the bare pointer
    // for as long as the button lives.
    const char* action = description->action;
    item->button()->addTarget(
        [weakDelegate, weakItem, action](UIControl&) {
            auto delegate = weakDelegate.lock();
            auto tapped = weakItem.lock();
            if (delegate && tapped) performSelector(*delegate, action, Value(tapped));
        },
        UIControlEventTouchUpInside);
    return item;
}

std::vector<UIBarButtonItemPtr> ToolBar::createButtons() const {
    std::vector<UIBarButtonItemPtr> items;
    if (!buttonBits_) return items;
    const bool spaced = UIDevice::currentDevice().systemMajorVersion() >= 11;
    for (const Button* description : buttonsInPositionOrder()) {
        if (!buttonBits_->getBit(description->id)) continue;
        // A space goes in only before a second or later button, so none leads the row: three
        // buttons give five items.
        if (spaced && !items.empty()) {
            auto space = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr);
            space->setWidth(buttonSpacing);
            items.push_back(space);
        }
        items.push_back(getButton(description->id));
    }
    return items;
}

void ToolBar::ShowToolBar(UIViewController& controller) const {
    std::vector<UIBarButtonItemPtr> items = createButtons();
    UINavigationController* navigation = controller.navigationController();
    if (items.empty()) {
        // Only the bar is hidden here; the controller's toolbar items from an earlier show are not
        // replaced.
        if (navigation) navigation->setToolbarHidden(true);
        return;
    }
    // The flexible space takes up the leftover width and so keeps the buttons together at the
    // left.
    items.push_back(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr));
    if (navigation) navigation->setToolbarHidden(false);
    controller.setToolbarItems(std::move(items));
}

void ToolBar::showTopBar(UIViewController& controller) const {
    std::vector<UIBarButtonItemPtr> items = createButtons();
    // With no buttons, whatever already stands at the right of the navigation item is left there.
    if (items.empty()) return;
    // The list also holds the fixed spaces, which are no ImageButton; the cast passes over them.
    for (const UIBarButtonItemPtr& item : items)
        if (auto button = std::dynamic_pointer_cast<ImageButton>(item)) button->setTopbar(true);
    items.push_back(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr));
    // UIKit lays these items out from the right edge inwards, so the lowest position ends up
    // rightmost.
    controller.navigationItem()->setRightBarButtonItems(std::move(items));
}
