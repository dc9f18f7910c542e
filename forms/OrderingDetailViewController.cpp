/*
 * Shows the caller's items as draggable rows and hands their keys back in the final order.
 * createFields() turns each entry of the ordering data into a keyed label, and onSave() finds the
 * section again by its key and fetches the row keys from it. The data is read once and cached, so
 * the rows and the popup size rest on the same entries.
 */
#include "forms/OrderingDetailViewController.h"

#include "forms/FormLabelElement.h"
#include "forms/FormSection.h"
#include "forms/FormSortingSection.h"
#include "foundation/LocalizedStrings.h"

namespace {

constexpr const char* sortingKey = "sortingSection";

}  // namespace

FormRootElementPtr OrderingDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setControllerName("OrderingDetailViewController");
    return root;
}

const Dictionary& OrderingDetailViewController::orderingData() const {
    // An empty answer is cached too, so a data controller without the hook, or with a
    // non-dictionary answer, is not asked again.
    if (!orderingData_) {
        BaseDataControllerPtr data = callerDataController();
        const Value answer = data && respondsToSelector(*data, "getOrderingData") ? performSelector(*data, "getOrderingData") : Value();
        orderingData_ = answer.isDictionary() ? answer.asDictionary() : Dictionary();
    }
    return *orderingData_;
}

void OrderingDetailViewController::createFields() {
    const FormRootElementPtr& tree = root();
    if (!tree) return;
    // Clearing the old sections first keeps a repeated call from adding the items twice.
    tree->removeAllSections();
    tree->setGrouped(true);
    tree->setTitle(LocalizedStrings::Order());
    auto items = std::make_shared<FormSortingSection>();
    items->setKey(sortingKey);
    for (const auto& [key, text] : orderingData()) {
        auto label = std::make_shared<FormLabelElement>(text.stringValue(), Value());
        label->setKey(key);
        items->addElement(label);
    }
    tree->addSection(items);
    tree->addSection(saveSection());
}

void OrderingDetailViewController::onSave(const Value&) {
    // Held until the method returns, across the data controller's hook and afterSave().
    auto keep = detailSelf();
    const FormRootElementPtr& tree = root();
    FormSectionPtr items = tree ? tree->sectionWithKey(sortingKey) : nullptr;
    BaseDataControllerPtr data = callerDataController();
    if (!items || !data || !respondsToSelector(*data, "onOrderingComplete:")) return;
    // Starts as a dictionary so the fetch can store the key array under the section's key, where
    // it is read back below.
    Value values = Value(Dictionary());
    items->fetchValueIntoObject(values);
    if (performSelector(*data, "onOrderingComplete:", values[sortingKey]).boolValue()) QuickDetailViewController::afterSave();
}

CGSize OrderingDetailViewController::popupContentSize() const { return {400, calculateHeight(orderingData().size())}; }
