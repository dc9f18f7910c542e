#pragma once

// The file dialog as its launchers (BaseViewController's file-browser launchers) set it up:
// open or save mode, the name it offers, the caller's type tag, where it starts and whom it
// tells, and the name the user has typed since. The controller of the
// "FileBrowserViewController" scene inherits it beside its screen controller, and offers it to
// its data controller as its host. Main queue only.

#include <memory>
#include <optional>
#include <string>

#include "screens/FileBrowserProtocol.h"

class FileBrowserDialog {
public:
    virtual ~FileBrowserDialog() = default;

    // Save mode (a name field and a Save button); open mode otherwise.
    bool saveDialog() const { return saveDialog_; }
    void setSaveDialog(bool save) { saveDialog_ = save; }
    // The name the field starts with.
    const std::string& defaultFileName() const { return defaultFileName_; }
    void setDefaultFileName(std::string name) { defaultFileName_ = std::move(name); }
    // The text now in the name field; while there is no field, what it will start with.
    virtual std::string fileNameText() const { return typedFileName_.value_or(defaultFileName_); }
    // Puts the text in the name field as though typed (what was typed on the level above);
    // the default name stays what it was.
    virtual void setFileNameText(std::string text) { typedFileName_ = std::move(text); }
    // A tag of the caller's ("sql"), read back by the delegate; never a filter.
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    // The folder to start in (the bridge host's tree only).
    const std::string& startupDir() const { return startupDir_; }
    void setStartupDir(std::string folder) { startupDir_ = std::move(folder); }
    // Told of the chosen file; not owned.
    std::shared_ptr<FileBrowserProtocol> fileBrowserDelegate() const { return fileBrowserDelegate_.lock(); }
    void setFileBrowserDelegate(std::weak_ptr<FileBrowserProtocol> delegate) { fileBrowserDelegate_ = std::move(delegate); }

private:
    bool saveDialog_ = false;
    std::string defaultFileName_;
    std::optional<std::string> typedFileName_;
    std::string type_;
    std::string startupDir_;
    std::weak_ptr<FileBrowserProtocol> fileBrowserDelegate_;
};
