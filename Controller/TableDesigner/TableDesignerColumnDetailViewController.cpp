/*
 * Builds the column form for the designer on screen and passes its values back on save.
 * fetchLookups comes first and leaves the data types in the designer's data controller; createForm
 * then reads them and the column mode from there and lays out the elements, each bound to a
 * TableColumn property. Save copies the values into that TableColumn and leaves checking and
 * storing to the data controller's saveRow.
 */
#include "Controller/TableDesigner/TableDesignerColumnDetailViewController.h"

#include "Controller/TableDesigner/TableColumn.h"
#include "Controller/TableDesigner/TableDesignerDataController.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/QuorAppDelegate.h"
#include "screens/BaseViewController.h"

namespace {

constexpr std::int64_t noAutocorrection = 1;

// The designer's data controller behind the visible screen.
TableDesignerDataControllerPtr visibleDesigner() {
    // Either cast may fail, on another kind of screen or another data controller; callers then get
    // null and treat it as no designer.
    auto visible = std::dynamic_pointer_cast<BaseViewController>(QuorAppDelegate::ApplicationDelegate()->currentViewController());
    return visible ? std::dynamic_pointer_cast<TableDesignerDataController>(visible->dataController()) : nullptr;
}

// Returns the element under its own type, so a caller can go on setting it up, as the name entry
// does.
template <class Element>
std::shared_ptr<Element> bound(std::shared_ptr<Element> element, const std::string& bind) {
    element->setBind(bind);
    return element;
}

}  // namespace

void TableDesignerColumnDetailViewController::fetchLookups(std::function<void()> ready) {
    TableDesignerDataControllerPtr data = visibleDesigner();
    // With no designer there is nowhere to keep the types, so the form opens at once with "None"
    // alone.
    if (!data || data->dataTypes()) return ready();
    // Held weakly, so a pending request does not keep a closed designer alive.
    std::weak_ptr<TableDesignerDataController> designer = data;
    std::weak_ptr<BridgeCallerProtocol> delegate = data->host();
    auto keep = [designer, ready = std::move(ready)](std::optional<std::vector<std::string>> types) {
        TableDesignerDataControllerPtr data = designer.lock();
        // The failure has been told, and nothing of it is kept: the next column form asks again.
        // A new column would be offered "None" alone, which no column can be saved with, so its
        // form does not open; an edited column is offered its own type, and can be saved.
        if (!types) {
            // If the designer has gone meanwhile its mode is unknown, and the form does not open
            // either.
            if (data && data->lastClickedButton() == TableDesignerDataController::editMode) ready();
            return;
        }
        // Kept for the designer's later forms: the first answer stays.
        if (data && !data->dataTypes()) data->setDataTypes(std::move(*types));
        ready();
    };
    TableDesignerDataController::fetchDataTypes(design_, delegate, std::move(keep));
}

TableDesignerColumnDetailViewController::Context TableDesignerColumnDetailViewController::designerContext() const {
    Context context;
    if (TableDesignerDataControllerPtr data = visibleDesigner()) {
        context.mode = data->lastClickedButton();
        context.dataTypes = data->getDataTypes();
    }
    // The type list below starts on item 0, so there has to be at least one.
    if (context.dataTypes.empty()) context.dataTypes = {"None"};
    return context;
}

FormRootElementPtr TableDesignerColumnDetailViewController::createForm() { return createFormFor(designerContext()); }

// Works from the context alone, without asking for the screen, so the same context gives the same
// tree.
FormRootElementPtr TableDesignerColumnDetailViewController::createFormFor(const Context& context) const {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName(design_.formController);
    // Any other mode, such as the 0 of a context without a designer, sets no title.
    if (context.mode == TableDesignerDataController::addMode) root->setTitle(LocalizedStrings::AddColumn());
    else if (context.mode == TableDesignerDataController::editMode) root->setTitle(LocalizedStrings::EditColumn());

    const auto text = [](const char* key) { return LocalizedStrings::getLocalizedString(key); };
    auto section = std::make_shared<FormSection>();
    auto name = bound(std::make_shared<FormEntryElement>(text("Name"), Value()), "textValue:name");
    name->setAutocorrectionType(noAutocorrection);
    section->addElement(name);
    Array types;
    for (const std::string& type : context.dataTypes) types.emplace_back(type);
    // Item 0 is "None", the first entry of the designer's list; the bind ties the choice to the
    // column's type.
    section->addElement(bound(FormRadioElement::initWithItems(std::move(types), 0, text("Type")), "selectedItem:type"));
    section->addElement(bound(std::make_shared<FormDecimalElement>(text("Length"), Value()), "numberValue:length"));
    section->addElement(bound(std::make_shared<FormDecimalElement>(text("Precision"), Value()), "numberValue:precision"));
    section->addElement(bound(std::make_shared<FormDecimalElement>(text("Scale"), Value()), "numberValue:scale"));
    section->addElement(bound(std::make_shared<FormBooleanElement>(text("Nullable"), false), "boolValue:nullable"));
    section->addElement(bound(std::make_shared<FormBooleanElement>(text("Primary Key"), false), "boolValue:primarykey"));
    // Oracle's row has an empty title: the switch is left out and the column's identity stays
    // false.
    if (!design_.identityTitle.empty())
        section->addElement(bound(std::make_shared<FormBooleanElement>(LocalizedStrings::getLocalizedString(design_.identityTitle), false),
                                  "boolValue:identity"));
    section->addElement(bound(std::make_shared<FormEntryElement>(text("Default"), Value()), "textValue:defaultvalue"));
    root->addSection(section);
    root->addSection(saveSection());
    return root;
}

// The current row is the TableColumn that the designer handed to ShowDetail, not the table's own
// row. False means that nothing was saved.
std::optional<bool> TableDesignerColumnDetailViewController::Save(const Value& values) {
    auto column = currentRow().asObjectOf<TableColumn>();
    BaseDataControllerPtr data = callerDataController();
    if (!column || !data || !values.isDictionary()) return false;
    // The column takes the values even when saveRow then refuses them; the table's row is not
    // touched by this step.
    classFromDictionary(values, TableColumn::classProperties(), *column);
    return data->saveRow(currentRow());
}
