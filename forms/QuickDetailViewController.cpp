/*
 * Carries a row through the life of an edit form: into the element tree, out again as entered
 * values, and on to the save. Two pieces of state link the steps, the current row and the flag
 * that says it was saved. The flag goes up before a saved form closes and comes down whenever
 * another row is loaded; when the form disappears, it decides whether unsaved changes may be
 * rolled back. The calling screen is looked up each time it is needed and may be missing, so its
 * absence is handled at each use.
 */
#include "forms/QuickDetailViewController.h"

#include <algorithm>

#include "forms/FormButtonElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSException.h"
#include "platform/store/NSManagedObject.h"
#include "platform/ui/UINavigationController.h"

namespace {

constexpr std::int64_t alignmentLeft = 0;
constexpr std::int64_t alignmentCentre = 1;

}  // namespace

const ActionTable& QuickDetailViewController::classActions() {
    // Subclasses pass this table to their own, which is how the Save button's "onSave:" reaches
    // every form class that chains to it.
    static const ActionTable table = ActionTable::declare<QuickDetailViewController>(Object::classActions())
                                         .action("onSave:", &QuickDetailViewController::onSave);
    return table;
}

FormRootElementPtr QuickDetailViewController::createServerFormWithTitle(const std::string& title,
                                                                        const std::string& controller) {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setTitle(title);
    root->setControllerName(controller);

    auto server = std::make_shared<FormSection>();
    server->addElement(textEntry(LocalizedStrings::Name(), "textValue:name"));
    server->addElement(textEntry(LocalizedStrings::Server(), "textValue:server"));
    server->addElement(portEntry());
    root->addSection(server);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    login->addElement(textEntry(LocalizedStrings::User(), "textValue:user"));
    login->addElement(passwordEntry());
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}

FormEntryElementPtr QuickDetailViewController::textEntry(const std::string& title, const std::string& bind) {
    auto element = std::make_shared<FormEntryElement>(title, Value());
    element->setBind(bind);
    element->setAutocorrectionType(1);  // no autocorrection
    return element;
}

std::shared_ptr<FormDecimalElement> QuickDetailViewController::portEntry() {
    auto port = std::make_shared<FormDecimalElement>(LocalizedStrings::Port(), Value());
    port->setBind("numberValue:port");
    port->setAutocorrectionType(1);  // no autocorrection
    return port;
}

FormEntryElementPtr QuickDetailViewController::passwordEntry() {
    auto password = std::make_shared<FormEntryElement>(LocalizedStrings::Password(), Value());
    password->setBind("textValue:password");
    password->setSecureTextEntry(true);
    return password;
}

FormSectionPtr QuickDetailViewController::saveSection() {
    auto save = std::make_shared<FormButtonElement>(LocalizedStrings::Save());
    save->setControllerAction("onSave:");
    auto section = std::make_shared<FormSection>();
    section->addElement(save);
    return section;
}

// ----- The tree -----

void QuickDetailViewController::createForm(const std::optional<std::string>& title) {
    // Any given title, even an empty one, selects createFormWithTitle. A form class that overrides
    // only createForm then yields nullptr and ends in the exception below.
    FormRootElementPtr root = title ? createFormWithTitle(*title) : createForm();
    if (!root) NSException::raise("STVException", "The form " + className() + " has no fields.");
    initWithRoot(root);
}

// ----- Fields -----

std::shared_ptr<BaseViewController> QuickDetailViewController::callingViewController() const {
    // The cast also gives nullptr for a caller that is not a BaseViewController, so users of this
    // method need one null test for both cases.
    return std::dynamic_pointer_cast<BaseViewController>(BaseViewController::callingViewController());
}

BaseDataControllerPtr QuickDetailViewController::callerDataController() const {
    auto caller = callingViewController();
    return caller ? caller->dataController() : nullptr;
}

// ----- Life cycle -----

void QuickDetailViewController::initProperties() {
    // The form library's part takes the look; a form has no data controller or toolbar.
    FormDialogController::initProperties();
}

void QuickDetailViewController::loadView() {
    // The order matters: the fields must exist before the row is bound, or they would stay without
    // values, and EnableDisable comes after the binding so that it can go by them. The theme comes
    // last because it also styles the table, which it skips if there is none.
    createFields();
    if (root() && !currentRow_.isNil()) root()->bindToObject(currentRow_);
    EnableDisable(false);
    FormDialogController::loadView();
    applyTheme();
}

void QuickDetailViewController::applyTheme() {
    std::shared_ptr<QuorAppDelegate> application = QuorAppDelegate::ApplicationDelegate();
    ThemePtr style = application ? application->currentStyle() : nullptr;
    // With no application or no current style, the form keeps the library's own look.
    if (!style) return;
    // Themed when the view loads, so the form takes the look current then.
    if (const FormRootElementPtr& tree = root()) {
        FormAppearancePtr appearance = tree->appearance()->copy();
        appearance->setButtonAlignment(alignmentCentre);
        appearance->setTableBackgroundColor(style->BackColor());
        appearance->setLabelFont(style->labelFont());
        appearance->setEntryFont(style->inputFont());
        appearance->setValueFont(style->inputFont());
        appearance->setValueAlignment(alignmentLeft);
        tree->setAppearance(appearance);
    }
    if (const FormDialogTableViewPtr& table = formDialogTableView()) {
        // A table's background view lies over its background colour, so it has to go for the
        // theme's colour to show.
        table->setBackgroundView(nullptr);
        table->setBackgroundColor(style->BackColor());
        table->setBounces(false);
    }
}

bool QuickDetailViewController::showsListOverItself() const {
    UINavigationController* navigation = navigationController();
    if (!navigation || DeviceHelper::isIPAD()) return false;
    const auto& stack = navigation->viewControllers();
    // With the stack [screen, form, choices], the entry before the last is this form, so the
    // answer is true; after going back, the stack is [screen] and it is false. The size test comes
    // first because the subtraction is unsigned and would wrap for a stack of one.
    return stack.size() > 1 && stack[stack.size() - 2].get() == this;
}

void QuickDetailViewController::viewWillDisappear(bool animated) {
    FormDialogController::viewWillDisappear(animated);
    // A choice list pushed over the form on a phone: the form is still being filled in.
    if (showsListOverItself() || saved_) return;
    // Decided by the row, not by the caller's last button, which a page load finishing in the
    // meantime clears: an abandoned record would stay in the context for the next save.
    const bool storedRow = currentRow_.asObjectOf<NSManagedObject>() != nullptr;
    BaseDataControllerPtr data = callerDataController();
    const std::uint64_t button = data ? data->lastClickedButton() : 0;
    // A row that is not a stored record still causes a rollback if the caller's last button was
    // add (1) or edit (2). A plain dictionary with button 0 leaves the context alone.
    if (!storedRow && button != 1 && button != 2) return;
    if (std::shared_ptr<QuorAppDelegate> application = QuorAppDelegate::ApplicationDelegate()) application->rollbackContext();
}

// ----- Saving -----

void QuickDetailViewController::loadData(const Value& row) {
    // The tree takes the row before the table reloads, because the cells are filled from the tree.
    // Either may be missing, and the row is kept regardless.
    if (root()) root()->bindToObject(row);
    if (const FormDialogTableViewPtr& table = formDialogTableView()) table->reloadData();
    currentRow_ = row;
    // The new row is unsaved: without this, a form that stays open for another record would skip
    // the rollback when that record is abandoned.
    saved_ = false;
}

void QuickDetailViewController::onSave(const Value&) {
    // Holds the form until the method ends: afterSave may pop it and release its last other owner,
    // while the second Save still needs it.
    auto keep = detailSelf();
    Value values = Value(Dictionary());
    if (root()) root()->fetchValueUsingBindingsIntoObject(values);
    // Both nullopt, for a form without a synchronous save, and false, for a refused one, leave the
    // form open.
    if (std::optional<bool> saved = Save(values); saved && *saved) afterSave();
    // Called whatever the first Save answered, with the same values; a form that overrides both
    // overloads has both run for one tap.
    Save(values, std::static_pointer_cast<DetailForm>(keep));
}

void QuickDetailViewController::afterSave(bool refresh) {
    // Needed here as well, since an asynchronous save can call this method directly, without the
    // hold taken in onSave.
    auto keep = detailSelf();
    // Set before anything closes the form, because closing leads to viewWillDisappear, which would
    // roll back while the flag is down.
    saved_ = true;
    auto caller = callingViewController();
    if (caller) caller->setRefresh(refresh);
    if (continueAdd()) {
        BaseDataControllerPtr data = callerDataController();
        // Loading the next row lowers the flag again. Without a data controller, the form goes on
        // with an empty row.
        loadData(data ? data->getnewRow() : Value());
        return;
    }
    UINavigationController* navigation = navigationController();
    // On an iPad a form may be pushed or sit in a popover. Only one on top of a stack with
    // something beneath it counts as pushed and is popped; otherwise the caller dismisses its
    // popover.
    const bool pushed = navigation && navigation->viewControllers().size() > 1 && navigation->topViewController().get() == this;
    if (!DeviceHelper::isIPAD() || pushed) {
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    if (!caller) return;
    caller->dismissPopup();
    // A screen beneath a popover never disappeared, so it will not appear anew and act on the
    // refresh mark; it is refreshed directly.
    if (refresh) caller->refreshView();
}

// ----- Sizes and texts -----

double QuickDetailViewController::calculateHeight(std::uint64_t rows) {
    // Four rows give 350. In portrait the limit is reached at 10 rows (10 * 50 + 150 = 650); in
    // landscape 6 rows give 450, and 7 would give 500 but are held to 480.
    return std::min(double(rows) * 50 + 150, DeviceHelper::isPortrait() ? 650.0 : 480.0);
}

double QuickDetailViewController::calculateActualHeight(std::uint64_t rows) {
    // The portrait limit of 900 is reached at 15 rows; in landscape 10 rows give 650, and 11 would
    // give 700 but are held to 675.
    return std::min(double(rows) * 50 + 150, DeviceHelper::isPortrait() ? 900.0 : 675.0);
}

std::string QuickDetailViewController::getAddEditPrefix() const {
    BaseDataControllerPtr data = callerDataController();
    // A missing data controller counts as button 0, which gives the empty prefix.
    const std::uint64_t button = data ? data->lastClickedButton() : 0;
    if (button == 1) return LocalizedStrings::Add();
    if (button == 2) return LocalizedStrings::Edit();
    return "";
}

void QuickDetailViewController::SetParentDirty() {
    if (auto caller = callingViewController()) caller->setRefresh(true);
}
