/*
 * Carries a tap on a cell's control to the grid host, and gives row views helpers for attaching
 * taps and setting frames.
 */
#include "screens/RowViewContoller.h"

#include "foundation/DeviceHelper.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "screens/CollectionViewController.h"
#include "toolkit/DisclosureView.h"

std::int64_t RowViewContoller::getSpacing() { return DeviceHelper::isIPHONE() ? 10 : 15; }

bool RowViewContoller::isShownRow(std::uint64_t index) const {
    auto host = gridViewController();
    return host && host->dataController() && index < host->dataController()->count();
}

void RowViewContoller::localtapOnDisclousure(UIGestureRecognizer& recognizer) {
    auto* control = dynamic_cast<DisclosureView*>(recognizer.view());
    auto host = gridViewController();
    // The control carries its own index, tested against the current count: with 3 rows, index 3 is
    // refused.
    if (!control || !host || !isShownRow(control->index())) return;
    host->setSelectedRow(std::int64_t(control->index()));
    host->selectRow(std::int64_t(control->index()));
    // The selection is read back from the host. A negative one opens nothing, since the unsigned
    // cast would turn it into a huge row number.
    if (host->selectedRow() >= 0) host->tapOnDisclosure(std::uint64_t(host->selectedRow()));
}

void RowViewContoller::addTapRecognizer(UIView& view, std::function<void(RowViewContoller&, UIGestureRecognizer&)> action) {
    // The recognizer holds only a weak reference, so a view does not keep its row view alive.
    // shared_from_this needs a shared_ptr owner, so this cannot be called from a constructor.
    std::weak_ptr<RowViewContoller> weak = std::static_pointer_cast<RowViewContoller>(shared_from_this());
    view.addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak, action = std::move(action)](UIGestureRecognizer& recognizer) {
        if (auto self = weak.lock()) action(*self, recognizer);
    }));
    view.setUserInteractionEnabled(true);
}

void RowViewContoller::setFrameIfDifferent(UIView& view, CGRect frame) {
    if (!CGRectEqualToRect(view.frame(), frame)) view.setFrame(frame);
}
