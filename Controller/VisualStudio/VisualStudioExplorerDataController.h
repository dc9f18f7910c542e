#pragma once

// Loading and the actions of one level of the solution explorer. Rows are the bridge's: "Id"
// (the machine's key of the entry), "Name", "Type" ("File", "Reference", "References",
// "Project", "SolutionFolder"; anything else is a container), "Image" and "ChildCount".
//
// Adding and renaming go through the one-field name form: the form remembers which request
// it was opened for, and its save sends that request alone (an add form that failed before
// is not sent again by a later rename). Every change is one call of
// "Dornvale.Bridge.VisualStudio.Service" with the token first; a refused one keeps the form.
// The level showing the rows hands itself to this data controller when it makes it. Main
// queue only.

#include <memory>
#include <optional>
#include <string>

#include "Controller/VisualStudio/SolutionExplorerLevel.h"
#include "screens/TableDataController.h"

class VisualStudioExplorerDataController : public TableDataController {
public:
    // What a name form is open for.
    enum class NameOperation { None, AddSolutionFolder, AddFolder, NewProject, AddItem, Rename };

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "VisualStudioExplorerDataController"; }

    // The level showing these rows; nullptr once it has gone. Not owned: the level owns this
    // data controller.
    std::shared_ptr<SolutionExplorerLevel> explorer() const { return explorer_.lock(); }
    void setExplorer(std::weak_ptr<SolutionExplorerLevel> level) { explorer_ = std::move(level); }
    // The name given by the last successful request, until the next reload after an add.
    const std::string& lastAddedItem() const { return lastAddedItem_; }
    void setLastAddedItem(std::string name) { lastAddedItem_ = std::move(name); }

    // [the solution's path] on the root, [Id of the row this level was opened from] below.
    Value explorerParameters();

    // The row's own image, else "workitems" for a file or reference, "adbuiltin" otherwise.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    std::optional<std::string> getDynamicImage(std::uint64_t row) override;
    // The index of the entry just added, or none; the remembered name is gone afterwards.
    std::int64_t determineSelectedRow() const override;
    void forgetAddedItem() { lastAddedItem_.clear(); }

    // A file without children opens in the workspace; a reference does nothing; anything
    // else opens a new level.
    void tapOnDisclosure(std::uint64_t row) override;
    // Button 32: the selected file, in the workspace.
    void openTouched(const Value& sender);
    // Button 1: the workspace's add menu in a popup.
    void addTouched(const Value& sender);
    // Button 2: the rename form, for anything but references.
    void editRow() override;
    void editTouched(const Value& sender);

    // The name form for that operation, titled, with the name filled in.
    void openNameForm(NameOperation operation, const std::string& title, const std::string& name);
    NameOperation formOperation() const { return formOperation_; }
    // The form's save: the request the form was opened for, with the typed name.
    void saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) override;

    bool canDelete() override;
    std::optional<std::string> deleteMessage() override;
    // "DeleteItem" of the selected row; the reload follows the reply, so this answers false.
    bool deleteRow() override;

private:
    Value selectedRow() const;
    std::string selectedText(const std::string& column) const;
    // The Id of the row the level was opened from, "" on the root: where adds go.
    std::string containerId() const;
    void send(const std::string& method, Array parameters, const std::string& name, const std::shared_ptr<DetailForm>& form);
    // What the form's own save does when it worked: it closes, and the level reloads.
    void closeForm(const std::shared_ptr<DetailForm>& form);

    std::string lastAddedItem_;
    NameOperation formOperation_ = NameOperation::None;
    std::weak_ptr<SolutionExplorerLevel> explorer_;
};
