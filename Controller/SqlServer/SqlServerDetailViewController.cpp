/*
 * Binds the general server form to the SQL Server application id.
 */
#include "Controller/SqlServer/SqlServerDetailViewController.h"

#include "screens/ScreenConstants.h"

SqlServerDetailViewController::SqlServerDetailViewController() : DatabaseServerDetailViewController(APP_SQLSERVER) {}
