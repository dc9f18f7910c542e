/*
 * Ties the shared server form to Oracle by its application id.
 */
#include "Controller/Oracle/OracleDetailViewController.h"

#include "screens/ScreenConstants.h"

OracleDetailViewController::OracleDetailViewController() : DatabaseServerDetailViewController(APP_ORACLE) {}
