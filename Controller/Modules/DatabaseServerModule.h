#pragma once

// What the saved-server list and the server form of each database module need to know: one
// row per module (MySQL, PostgreSQL, Oracle, DB2, SQL Server) with its defaults, columns,
// form fields and checks. The list controller and the form of a module look their row up;
// the code that reads the rows is shared.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"

struct DatabaseServerModule {
    // A stored field of the saved server, as the columns and checks name it.
    enum class Field { Name, Server, Port, Database, User, Password };
    using Text = std::string (*)();

    struct Column {
        Field field;
        Text header;
        double width;
    };
    // A rule of the save: fails when the field is absent or empty (the port: outside
    // 1-65535; the password: its clear text empty or unreadable).
    struct Check {
        Field field;
        Text message;
    };

    std::string application;         // "APP_MYSQL"
    std::string listController;      // "MySqlDataController"
    std::string form;                // "MySqlDetailViewController"
    std::string image;               // the tile image
    // A new record's port, and the port a save gets when the form has no port field.
    std::optional<std::int64_t> defaultPort;
    // The same for `database` (the MySQL character set).
    std::optional<std::string> defaultDatabase;
    std::vector<Column> columns;
    // The form's title; "%@" becomes the localized "Server".
    std::string formTitle;
    CGSize popupSize;
    // The form's first section: name, the server under this title, the port when there is
    // one, `database` under this title when there is one. The second: Windows Authentication
    // when the module has it, user and password.
    Text serverTitle;
    bool hasPort;
    Text databaseTitle;  // nullptr: no database field
    bool windowsAuthentication;
    // The checks after the name's, in the order their messages are shown.
    std::vector<Check> checks;
    Text duplicateMessage;

    static const std::vector<DatabaseServerModule>& all();
    // The row of that application id; raises "STVException" for one without.
    static const DatabaseServerModule& forApplication(const std::string& application);
};
