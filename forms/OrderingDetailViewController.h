#pragma once

// Puts named items in order: the calling screen's data controller lists them
// ("getOrderingData": item key -> display text, in the order they first appear), the person
// drags them in a sorting section, and Save hands the keys in the new order to the data
// controller ("onOrderingComplete:"), whose true answer closes the form. Both hooks are asked
// by name; a data controller without "onOrderingComplete:" keeps the form open.

#include <cstdint>
#include <optional>
#include <string>

#include "forms/QuickDetailViewController.h"

class OrderingDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "OrderingDetailViewController"; }

    using QuickDetailViewController::createForm;
    // An empty root of this class; the items come with the view.
    FormRootElementPtr createForm() override;
    // The items in a sorting section keyed "sortingSection", then Save; titled "Order".
    void createFields() override;
    // The keys in the order shown, to the data controller.
    void onSave(const Value& sender) override;
    // 400 wide, as tall as calculateHeight gives for the items.
    CGSize popupContentSize() const override;

private:
    // The caller's ordering data, asked once: an ordered dictionary, empty when the data
    // controller has none.
    const Dictionary& orderingData() const;

    mutable std::optional<Dictionary> orderingData_;
};
