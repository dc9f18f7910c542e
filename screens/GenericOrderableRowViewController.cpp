/*
 * Keeps the data controller's rows in step with a tile being dragged. The layout is a reordering
 * one, made on first request and then reused. Each move rewrites the row array; the drop then
 * selects the row where it landed and has the host reload or redraw.
 */
#include "screens/GenericOrderableRowViewController.h"

#include "screens/BaseDataController.h"
#include "screens/CollectionViewController.h"
#include "toolkit/DragReorderFlowLayout.h"

namespace {

constexpr const char* reorderedHook = "itemsReorderd";

}  // namespace

std::shared_ptr<UICollectionViewLayout> GenericOrderableRowViewController::collectionViewLayout() {
    if (!layout()) {
        auto flow = std::make_shared<DragReorderFlowLayout>();
        flow->setScrollDirection(UICollectionViewScrollDirection::Vertical);
        const auto spacing = double(getSpacing());
        flow->setSectionInset({spacing, spacing, spacing, spacing});
        setLayout(flow);
    }
    return layout();
}

void GenericOrderableRowViewController::WillMoveItemFromIndex(const NSIndexPath& from, const NSIndexPath& to) {
    auto host = gridViewController();
    BaseDataControllerPtr data = host ? host->dataController() : nullptr;
    if (!data) return;
    const auto count = std::int64_t(data->rows().size());
    // Both places must be existing rows, as the erase and insert below index the array without
    // checks of their own.
    if (from.item() < 0 || to.item() < 0 || from.item() >= count || to.item() >= count || from.item() == to.item()) return;
    Array rows = data->rows();
    Value moved = std::move(rows[std::size_t(from.item())]);
    rows.erase(rows.begin() + from.item());
    // The target counts places after the removal: moving 0 to 2 in A, B, C, D gives B, C, D, then
    // B, C, A, D.
    rows.insert(rows.begin() + to.item(), std::move(moved));
    data->setRows(std::move(rows));
}

void GenericOrderableRowViewController::DidMoveItemFromIndex(const NSIndexPath&, const NSIndexPath& to) {
    auto host = gridViewController();
    if (!host) return;
    BaseDataControllerPtr data = host->dataController();
    const bool told = data && respondsToSelector(*data, reorderedHook);
    if (told) performSelector(*data, reorderedHook);
    // Selected before the refresh, so the host already has the new selection when it reloads or
    // redraws.
    if (to.item() >= 0 && data && to.item() < std::int64_t(data->rows().size())) host->setSelectedRow(to.item());
    if (told) host->refreshView();
    else host->refreshGrid();
}
