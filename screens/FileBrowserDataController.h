#pragma once

// The rows of the file dialog over the documents folder: the entries of the folder a level
// shows (hidden ones too, in the file system's order), as tiles or one "Name" column, with a
// name search, opening folders as further levels, choosing a file (its row's disclosure, or
// a name typed in save mode), and making and removing folders. The iCloud tree builds on it.
//
// File-system errors end in one "Error" alert; the rows, and an open folder form, stay.
// Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileInfo.h"
#include "screens/TableDataController.h"

class DetailForm;
class FileBrowserDialog;

class FileBrowserDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "FileBrowserDataController"; }

    // The dialog showing the rows, as its host offers it; nullptr when the screen is a plain
    // grid.
    std::shared_ptr<FileBrowserDialog> fileBrowserDialog() const;

    // The children of the folder of the parent node, else of the documents folder.
    void loadData(const ParentPtr& parent) override;
    bool isAsyncLoad() const override { return false; }
    // The tile holds the FileInfo, titled with its name.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    // "adbuiltin" for a folder, "workitems" for a file.
    std::optional<std::string> getDynamicImage(std::uint64_t row) override;
    bool implementsGetDynamicImage() const override { return true; }
    // One column, "Name", 200 points wide.
    std::vector<double> columnWidths() override;
    std::vector<std::string> columnHeaders() override;
    Array columnValues(std::uint64_t row) override;
    // Names containing the text, case and accents aside; an empty text ends the search.
    void searchData(const std::string& text) override;

    // A folder opens as a further level carrying the mode, the delegate and the typed name; a
    // file is chosen (in save mode too).
    void tapOnDisclosure(std::uint64_t row) override;
    // Closes the dialog as fits its delegate's kind, then tells the delegate.
    virtual void closeFileBrowse(const FileInfoPtr& file);
    // Save mode: the typed name in the folder on screen. An empty name, or one that would
    // leave the folder, says "Invalid File Name." and chooses nothing.
    virtual void saveTouched(const Value& sender);

    // The folder form on a new, unnamed folder of the folder on screen.
    void addRow() override;
    // Makes the folder the form named; the form closes when it was made.
    void saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) override;
    // "Delete %@?" with the selected entry's name; for a folder, that it goes with its content.
    std::optional<std::string> deleteMessage() override;
    // Removes the selected file or folder (with its content); true, so the level reloads.
    bool deleteRow() override;
    // Entries come in the file system's order, so where a new folder lands says nothing of
    // what the user did: after an add no row is selected.
    std::optional<std::int64_t> rowAfterAdd() override { return -1; }

protected:
    // The FileInfo of that row; nullptr for a row of another kind.
    FileInfoPtr fileAt(std::uint64_t row) const;
    // The folder the level shows: the parent node's FileInfo, else the documents folder.
    FileInfoPtr shownFolder() const;
    FileInfoPtr selectedFile() const;
    // The name typed in the dialog when it is a plain file name; otherwise std::nullopt, after
    // saying "Invalid File Name." (the delegate writes under it, so it must stay in its folder).
    std::optional<std::string> typedFileName() const;
};
