/*
 * Sets up the shared database server form for APP_DB2.
 */
#include "Controller/DB2/DB2DetailViewController.h"

#include "screens/ScreenConstants.h"

DB2DetailViewController::DB2DetailViewController() : DatabaseServerDetailViewController(APP_DB2) {}
