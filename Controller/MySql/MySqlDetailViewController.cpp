/*
 * Ties the shared server form to MySQL by its application id.
 */
#include "Controller/MySql/MySqlDetailViewController.h"

#include "screens/ScreenConstants.h"

MySqlDetailViewController::MySqlDetailViewController() : DatabaseServerDetailViewController(APP_MYSQL) {}
