/*
 * Ties the generic server form to APP_POSTGRESQL and builds it with the form's title and this
 * class's name.
 */
#include "Controller/PostgreSql/PostgreSqlDetailViewController.h"

#include "screens/ScreenConstants.h"

PostgreSqlDetailViewController::PostgreSqlDetailViewController() : DatabaseServerDetailViewController(APP_POSTGRESQL) {}

FormRootElementPtr PostgreSqlDetailViewController::createForm() { return createServerFormWithTitle(formTitle(), "PostgreSqlDetailViewController"); }
