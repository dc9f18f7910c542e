/*
 * Builds choice lists and shows them in a popup with its own navigation stack on a tablet, or on
 * the screen's stack on a phone. presentList sets or clears selectorController_, and the other
 * methods go by it, so on a tablet a command's first list has to go through presentList before
 * pushList or listOnScreen is used.
 */
#include "Controller/VisualStudio/VisualStudioChoiceLists.h"

#include "bridge/ResponseRow.h"
#include "foundation/DeviceHelper.h"
#include "screens/BaseViewController.h"

ListSelectViewControllerPtr VisualStudioChoiceLists::makeList(Array rows, ListSelectViewController::Handler handler,
                                                              const std::string& image, ScreenDataPtr screen,
                                                              const std::string& title) {
    ListSelectViewControllerPtr list = ListSelectViewController::initWithRows(std::move(rows), std::move(handler));
    list->image = image;
    if (screen) {
        // The title is written into the record itself, so other holders of the same pointer see it
        // too.
        screen->title = title;
        list->setScreen(std::move(screen));
    }
    list->setCallingViewController(screen_.self());
    return list;
}

void VisualStudioChoiceLists::presentList(const ListSelectViewControllerPtr& list, CGSize contentSize) {
    if (DeviceHelper::isIPAD()) {
        selectorController_ = std::make_shared<UINavigationController>(list);
        screen_.showSimplePopupcontroller(selectorController_, contentSize, CGPointZero, true);
        return;
    }
    selectorController_.reset();
    if (UINavigationController* navigation = screen_.navigationController()) navigation->pushViewController(list, true);
}

void VisualStudioChoiceLists::pushList(const ListSelectViewControllerPtr& list) {
    // Without a popup stack the list goes onto the screen's own stack, where listOnScreen does not
    // look on a tablet.
    if (DeviceHelper::isIPAD() && selectorController_) {
        selectorController_->pushViewController(list, true);
        return;
    }
    if (UINavigationController* navigation = screen_.navigationController()) navigation->pushViewController(list, true);
}

UIViewControllerPtr VisualStudioChoiceLists::listOnScreen() const {
    if (DeviceHelper::isIPAD()) return selectorController_ ? selectorController_->visibleViewController() : nullptr;
    UINavigationController* navigation = screen_.navigationController();
    return navigation ? navigation->visibleViewController() : nullptr;
}

Value VisualStudioChoiceLists::cellOnScreen(const Value& row, const char* column) const {
    auto list = std::dynamic_pointer_cast<BaseViewController>(listOnScreen());
    const BaseDataControllerPtr data = list ? list->dataController() : nullptr;
    // The row must belong to the list now on top, since its columns are taken from that list's
    // table.
    auto responseRow = row.asObjectOf<ResponseRow>();
    if (!data || !data->table() || !responseRow) return Value();
    return responseRow->GetColumnValue(column, data->table()->Columns);
}
