#pragma once

// Whoever opens a file dialog hears through this which file was chosen: screen controllers,
// data controllers, the export menu.
//
// Screen controllers and data controllers have the dialog closed for them (popped back to,
// or their popup dismissed). Any other delegate closes a dialog shown in a popup itself
// through one of the two dismiss hooks; each answers false when the delegate does not
// implement it. (They are not named dismissPopup, so a screen controller that is also a
// delegate keeps one unambiguous dismissPopup.)

#include "foundation/FileInfo.h"

class FileBrowserDialog;

class FileBrowserProtocol {
public:
    virtual ~FileBrowserProtocol() = default;
    // A file was chosen in the dialog (`sender`), whose type and mode the delegate may read.
    virtual void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) {}
    // Close the dialog; preferred over the argument-less one.
    virtual bool dismissFileBrowserPopup(FileBrowserDialog& sender) { return false; }
    virtual bool dismissFileBrowserPopup() { return false; }
};
