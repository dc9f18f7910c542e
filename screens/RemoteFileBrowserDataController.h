#pragma once

// The file dialog over the bridge host's file system through "DuzoRiriva.Service.FileManager":
// a level lists the drives (the first level, unless the caller gave a start folder) or one
// folder ("GetDirectoryCotents", one page of rows with "Name", "Path" and "Type"). A file row
// is chosen, any other row opens as a further level; in save mode a typed name is chosen in
// the folder on screen. Folders are made ("CreateDirectory"), entries renamed ("Rename") and
// deleted ("Delete") on the host; each success reloads the level.
//
// Names typed for the host are refused when they could leave their folder there: empty, "."
// and "..", or holding "/", "\", ":", NUL or another control character. A row without "Path"
// or "Type" refuses its action with one information alert naming the column; nothing is sent.
// Main queue only; replies come back on it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bridge/ResponseRow.h"
#include "foundation/FileInfo.h"
#include "screens/TableDataController.h"

class DetailForm;
class FileBrowserDialog;

class RemoteFileBrowserDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "RemoteFileBrowserDataController"; }

    // The grid as the dialog, as its host offers it; nullptr when it is not one.
    std::shared_ptr<FileBrowserDialog> fileBrowserDialog() const;
    // The folder (the start folder, "" for the drives, or the opened row's "Path") and the
    // name pattern (the dialog's default name, or "").
    Value fileBrowserParameters();
    bool isAsyncLoad() const override { return true; }
    // A level's page: a table with "Name", "Path" and "Type", which every row's action reads.
    ReplyNeed pageNeed() const override;
    // "workitems" for a file, "adbuiltin" for a folder or drive.
    std::optional<std::string> getDynamicImage(std::uint64_t row) override;
    bool implementsGetDynamicImage() const override { return true; }
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    // "Delete %@?" with the selected row's "Name".
    std::optional<std::string> deleteMessage() override;

    // A file is chosen; a folder or drive opens as a further level.
    void tapOnDisclosure(std::uint64_t row) override;
    // Tells the delegate; the delegate closes the dialog.
    void closeFileBrowse(const FileInfoPtr& file);
    // The typed name in the folder on screen; not among the drives.
    void saveTouched(const Value& sender);
    // The home button asks the delegate to close the dialog.
    void homeTouched(const Value& sender) override;

    // The folder form ("Create Folder") on a new folder, not among the drives.
    void addRow() override;
    // The rename form ("Rename Item") on the selected row's name.
    void editRow() override;
    // The form's save: a new folder after add, a rename after edit.
    void saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) override;
    void addItem(const FileInfoPtr& folder, const std::shared_ptr<DetailForm>& sender);
    void renameItem(const FileInfoPtr& item, const std::shared_ptr<DetailForm>& sender);
    // Sends "Delete"; false: the level reloads when the reply says it worked.
    bool deleteRow() override;

    // Whether no file-browser level lies below this one (the drives, or the start folder).
    bool isFirstLevel() const;
    // Whether the bridge host may take the name as one entry of a folder.
    static bool isValidRemoteName(const std::string& name);

private:
    // Whether the host may take the name; else says `refusal`.
    static bool acceptsName(const std::string& name, const std::string& refusal);
    // The row's column; Nil when the row has no such cell. `columnsOwner` holds the table the
    // row came from.
    Value columnOf(const ResponseRow& row, const std::string& column, const BaseDataController& columnsOwner) const;
    // The row's "Path" and whether it is a file, after telling the user which column lacks.
    struct Entry {
        std::string name;
        std::string path;
        bool isFile = false;
    };
    std::optional<Entry> entryOf(const Value& row, const BaseDataController& columnsOwner, bool needsType) const;
    std::optional<Entry> selectedEntry() const;
    // The folder row this level shows; nullopt at the first level (after telling the user).
    std::optional<Entry> shownFolder() const;
    // A file-manager call; on Success its first row is shown and `done` runs.
    void sendFileCall(const std::string& method, Array parameters, std::function<void()> done);
};
