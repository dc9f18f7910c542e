#pragma once

// What the query data controller asks of the studio it serves: the current tab's text and
// title, the dialog over the ".sql" files of the documents folder, and to be held while a
// statement runs. The studio hands itself to its data controller as it makes it. Main queue
// only.

#include <optional>
#include <string>

class QueryEditor {
public:
    virtual ~QueryEditor() = default;

    // The current tab's SQL text and title; std::nullopt without a current tab.
    virtual std::optional<std::string> currentQuery() const = 0;
    virtual std::optional<std::string> currentTabTitle() const = 0;
    // The local file dialog in save or open mode, tagged "sql"; the studio hears of the file.
    virtual void showQueryFileDialog(bool saveDialog, const std::string& defaultFileName, const std::string& title) = 0;
    // A statement was sent: the application holds the studio until it has shown the reply.
    virtual void holdUntilAnswered() = 0;
};
