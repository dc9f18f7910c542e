/*
 * Gives the module's files one spelling of its screen ids and of the bridge type names. The screen
 * table writes most ids out as literals, so an id changed here has to be changed there as well.
 * tfsService() sets a service name into the full type name, for the table and the work-item
 * lookups alike.
 */
#pragma once

// The ids of the TFS screens the module's own code asks about (the screen table holds them
// all). The values are the system's own; compare them by value.

#include <string>

// These are plain character pointers, so == between two of them compares addresses. One side has
// to be a std::string for the text to be compared, as screenId is in the factory.
inline constexpr const char* SCREEN_TFS_COLLECTION_ID = "SCREEN_TFS_COLLECTION_ID";
inline constexpr const char* SCREEN_TFS_PROJECT_ID = "SCREEN_TFS_PROJECT_ID";
inline constexpr const char* SCREEN_TFS_QUERY_ID = "SCREEN_TFS_QUERY_ID";
inline constexpr const char* SCREEN_TFS_EXECUTE_QUERY_ID = "SCREEN_TFS_EXECUTE_QUERY_ID";
inline constexpr const char* SCREEN_TFS_WORKITEM_ID = "SCREEN_TFS_WORKITEM_ID";
inline constexpr const char* SCREEN_TFS_WORKITEM_CHANGESET_ID = "SCREEN_TFS_WORKITEM_CHANGESET_ID";
inline constexpr const char* SCREEN_TFS_BUILD_ID = "SCREEN_TFS_BUILD_ID";
inline constexpr const char* SCREEN_TFS_BUILD_DETAIL_ID = "SCREEN_TFS_BUILD_DETAIL_ID";
inline constexpr const char* SCREEN_TFS_BUILD_CHANGESET_ID = "SCREEN_TFS_BUILD_CHANGESET_ID";
inline constexpr const char* SCREEN_TFS_BUILD_WORKITEM_ID = "SCREEN_TFS_BUILD_WORKITEM_ID";
inline constexpr const char* SCREEN_TFS_CHANGESET_CHANGES_ID = "SCREEN_TFS_CHANGESET_CHANGES_ID";
inline constexpr const char* SCREEN_TFS_CHANGESET_WORKITEM_ID = "SCREEN_TFS_CHANGESET_WORKITEM_ID";
inline constexpr const char* SCREEN_TFS_SOURCE_ID = "SCREEN_TFS_SOURCE_ID";
inline constexpr const char* SCREEN_TFS_PENDINGSET_ID = "SCREEN_TFS_PENDINGSET_ID";
inline constexpr const char* SCREEN_TFS_PENDINGSET_CHANGES_ID = "SCREEN_TFS_PENDINGSET_CHANGES_ID";
inline constexpr const char* SCREEN_TFS_LABEL_ID = "SCREEN_TFS_LABEL_ID";
inline constexpr const char* SCREEN_TFS_LABEL_ITEMS_ID = "SCREEN_TFS_LABEL_ITEMS_ID";
// The factory tests this id twice: for the screen asked for and for its parent, which together
// mark a folder.
inline constexpr const char* SCREEN_TFS_SOURCE_CONTROL_ID = "SCREEN_TFS_SOURCE_CONTROL_ID";
// SOURCECONTROL is one word here, unlike in the id above.
inline constexpr const char* SCREEN_TFS_SOURCECONTROL_HISTORY_ID = "SCREEN_TFS_SOURCECONTROL_HISTORY_ID";
inline constexpr const char* SCREEN_TFS_WORKSPACE_ID = "SCREEN_TFS_WORKSPACE_ID";
inline constexpr const char* SCREEN_TFS_WORKSPACE_MAPPING_ID = "SCREEN_TFS_WORKSPACE_MAPPING_ID";
inline constexpr const char* SCREEN_TFS_SHELVESET_ID = "SCREEN_TFS_SHELVESET_ID";
inline constexpr const char* SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID = "SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID";

// The bridge type of a TFS service class ("Server", "Changeset", "WorkItem", ...).
inline std::string tfsService(const std::string& service) { return "Dornvale.Bridge.TFS." + service + ", Dornvale.Bridge.TFS"; }
