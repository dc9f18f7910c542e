/*
 * Connects the detail forms to the rest of the application at start-up. Form classes are
 * registered under text names, and the grid screen and the theme each receive a function through
 * which they reach the forms.
 */
#include "forms/DetailFormClasses.h"

#include "forms/BridgeDetailViewController.h"
#include "forms/DirectoryDetailViewController.h"
#include "forms/FilterDetailViewController.h"
#include "forms/FormClasses.h"
#include "forms/OrderingDetailViewController.h"
#include "forms/PreferencesDetailViewController.h"
#include "forms/ResponseRowDetailViewController.h"
#include "forms/SortDetailViewController.h"
#include "foundation/Theme.h"
#include "platform/foundation/Class.h"
#include "screens/MainCollectionViewController.h"

namespace {

// The name is separate text from the form's own className(), and the bridge and folder forms
// repeat it in setControllerName, so renaming a form means changing each of them.
template <class Form>
void registerForm(const char* name) {
    registerClass(Class<Object>::of<Form>(name));
}

}  // namespace

void registerDetailFormClasses() {
    registerFormClasses();
    registerForm<QuickDetailViewController>("QuickDetailViewController");
    registerForm<BridgeDetailViewController>("BridgeDetailViewController");
    registerForm<DirectoryDetailViewController>("DirectoryDetailViewController");
    registerForm<FilterDetailViewController>("FilterDetailViewController");
    registerForm<SortDetailViewController>("SortDetailViewController");
    registerForm<PreferencesDetailViewController>("PreferencesDetailViewController");
    registerForm<OrderingDetailViewController>("OrderingDetailViewController");
    registerForm<ResponseRowDetailViewController>("ResponseRowDetailViewController");
    // The maker captures nothing, so it stays usable after this function returns. It builds the
    // root from the grid's title, columns and row, then has controllerForRoot make the controller
    // for it.
    MainCollectionViewController::setRowDetailMaker([](const std::string& title, const std::vector<ResponseColumnPtr>& columns,
                                                       const ResponseRowPtr& row,
                                                       const MainCollectionViewControllerPtr& grid) -> UIViewControllerPtr {
        return FormDialogController::controllerForRoot(
            ResponseRowDetailViewController::createResponseRowDetailWithTitle(title, columns, row, grid));
    });
    Theme::setRestyleHook(&PreferencesDetailViewController::restyleScreen);
}
