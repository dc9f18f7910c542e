#pragma once

// The strings every screen shares: application ids (which module a screen belongs to),
// screen ids, the segue ids of the interface resource, the paging words, the popup kinds and
// the parameter placeholder. The values are the system's own; compare them by value.

// ----- Application ids -----
inline constexpr const char* APP_MYSQL = "APP_MYSQL";
inline constexpr const char* APP_POSTGRESQL = "APP_POSTGRESQL";
inline constexpr const char* APP_ORACLE = "APP_ORACLE";
inline constexpr const char* APP_DB2 = "APP_DB2";
inline constexpr const char* APP_SQLSERVER = "APP_SQLSERVER";
inline constexpr const char* APP_TFS = "APP_TFS";
inline constexpr const char* APP_WINDOWS = "APP_WINDOWS";
inline constexpr const char* APP_VISUALSTUDIO = "APP_VISUALSTUDIO";
inline constexpr const char* APP_ACCESS = "APP_ACCESS";

// ----- Screens the registry answers itself -----
inline constexpr const char* SCREEN_BRIDGE = "SCREEN_BRIDGE";
inline constexpr const char* SCREEN_HOME = "SCREEN_HOME";
inline constexpr const char* SCREEN_MYSQL_SERVER = "SCREEN_MYSQL_SERVER";
inline constexpr const char* SCREEN_SQLSERVER = "SCREEN_SQLSERVER";
inline constexpr const char* SCREEN_ORACLE_SERVER = "SCREEN_ORACLE_SERVER";
inline constexpr const char* SCREEN_POSTGRESQL_SERVER = "SCREEN_POSTGRESQL_SERVER";
inline constexpr const char* SCREEN_DB2_SERVER = "SCREEN_DB2_SERVER";
inline constexpr const char* SCREEN_WINOWS_SERVER = "SCREEN_WINOWS_SERVER";
inline constexpr const char* SCREEN_TFS_SERVER = "SCREEN_TFS_SERVER";
inline constexpr const char* SCREEN_VISUALSTUDIO_SERVER = "SCREEN_VISUALSTUDIO_SERVER";
inline constexpr const char* SCREEN_ACCESS_SERVER = "SCREEN_ACCESS_SERVER";
inline constexpr const char* SCREEN_INQUERY_GENERAL = "SCREEN_INQUERY_GENERAL";
inline constexpr const char* SCREEN_SORT_GENERA = "SCREEN_SORT_GENERA";
inline constexpr const char* SCREEN_QUERY_RESULT = "SCREEN_QUERY_RESULT";
inline constexpr const char* SCREEN_FILE_BROWSER = "SCREEN_FILE_BROWSER";
inline constexpr const char* SCREEN_LIST_SELECT = "SCREEN_LIST_SELECT";
inline constexpr const char* SCREEN_LIST_IMAGE_SELECTOR = "List Image Selector";

// ----- File browsers -----
inline constexpr const char* SCREEN_REMOTE_FILE_BROWSER = "SCREEN_REMOTE_FILE_BROWSER";
inline constexpr const char* SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID = "SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID";
inline constexpr const char* SCREEN_CLOUD_FILE_BROWSER_ID = "SCREEN_CLOUD_FILE_BROWSER_ID";
inline constexpr const char* SCREEN_GENERAL_CLOUD_FILE_BROWSER_ID = "SCREEN_GENERAL_CLOUD_FILE_BROWSER_ID";

// ----- Screens opened by the segue of the same purpose -----
inline constexpr const char* SCREEN_QUERY_DATABASE = "SCREEN_QUERY_DATABASE";
inline constexpr const char* SCREEN_QUERY_STUDIO = "SCREEN_QUERY_STUDIO";

// ----- Segue ids -----
inline constexpr const char* SEGUE_MENU = "Menu";
inline constexpr const char* SEGUE_MENUS1 = "Menus1";
inline constexpr const char* SEGUE_QUERY = "Query";
inline constexpr const char* SEGUE_QUERY_STUDIO = "QUERY_STUDIO";
inline constexpr const char* SEGUE_VISUAL_STUDIO = "VISUAL_STUDIO";
inline constexpr const char* SEGUE_SOURCE = "Source";
inline constexpr const char* SEGUE_TABLE = "SEGUE_TABLE";
inline constexpr const char* SEGUE_MYSQL_TABLE = "SEGUE_MYSQL_TABLE";
inline constexpr const char* SEGUE_ORACLE_TABLE = "SEGUE_ORACLE_TABLE";

// ----- Paging words ("Laset" is the last page) -----
inline constexpr const char* PAGE_FIRST = "First";
inline constexpr const char* PAGE_NEXT = "Next";
inline constexpr const char* PAGE_PREVIOUS = "Previous";
inline constexpr const char* PAGE_LAST = "Laset";

// ----- Popup kinds (the filter and sort popups; not segues) -----
inline constexpr const char* POPUP_INQUERY = "InQuery";
inline constexpr const char* POPUP_SORT = "Sort";

// A recipe key that stands for the literal parameter "PLACEHOLDER_PARAM".
inline constexpr const char* PLACEHOLDER_PARAM = "PLACEHOLDER_PARAM";
