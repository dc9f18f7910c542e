#pragma once

// The data side of the Query Studio screen, one per module (MySqlQueryDataController and the
// like, each a row of ServerModule): it runs the studio's statements on the module's script
// service and serves the studio's toolbar, mail (9), home (12), save (31) and open (32).
//
// Statements run under the per-server token that was current when the studio was opened, and in
// the context (database, schema or owner) selected below it then: a studio kept alive by a
// running statement, and shown again over another module's screens after the user logged on
// there, still talks to its own server in its own context.
//
// Made by the studio (its view controller) as it loads, which hands it the studio as a
// QueryEditor; main queue only.

#include <memory>
#include <optional>
#include <string>

#include "Controller/Modules/ServerModule.h"
#include "Controller/QueryStudio/Query.h"
#include "Controller/QueryStudio/QueryEditor.h"
#include "screens/BaseDataController.h"

class QueryDataController : public BaseDataController {
public:
    explicit QueryDataController(const ServerModule& module);

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "QueryDataController"; }

    const ServerModule& module() const { return module_; }
    // The studio showing this data controller; nullptr once it has gone, and on a screen that
    // is no studio. Not owned: the studio owns this data controller.
    std::shared_ptr<QueryEditor> editor() const { return editor_.lock(); }
    void setEditor(std::weak_ptr<QueryEditor> editor) { editor_ = std::move(editor); }
    // The token the statements carry; std::nullopt: none was set, they carry the session's.
    const std::optional<std::string>& token() const { return token_; }
    // Reads the context from the chain of screens the studio was opened from and keeps it for
    // every statement; "" when no row on the chain gives it. Nothing for a module without one.
    void keepContext(const std::shared_ptr<Parent>& parent);

    // "Execute" on the module's script service, {"PageSize": -1}, [text, nonquery flag,
    // context] (no context for a module without one; the kept one, else read from the studio's
    // chain now, "" when no row gives it), the studio as delegate and the query's tag. The
    // application holds the studio until it shows the reply. A query that is not asynchronous
    // sends nothing.
    void executeQuery(const Query& query);

    // Toolbar: the current tab's text by mail (subject "Script"); home to the module's menu;
    // the text saved to, or a query opened from, a ".sql" file through the local file dialog.
    void mailTouched(const Value& sender);
    void homeTouched(const Value& sender);
    void saveTouched(const Value& sender);
    void openTouched(const Value& sender);

    // The recipient the mail composer starts with; the user changes it.
    static constexpr const char* mailRecipient = "someone@example.com";

private:
    // The tab's text, or std::nullopt after telling the user there is none (`message`).
    std::optional<std::string> currentText(const char* message) const;
    Value contextIn(const std::shared_ptr<Parent>& parent) const;

    const ServerModule& module_;
    std::optional<std::string> token_;
    // Read once, where the studio was opened: the screens below it may be gone when it shows
    // again, or be another module's.
    std::optional<Value> context_;
    std::weak_ptr<QueryEditor> editor_;
};
