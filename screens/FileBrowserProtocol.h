#pragma once

// Whoever opens a file dialog hears through this which file was chosen: screen controllers,
// data controllers, the export menu.

#include "foundation/FileInfo.h"

class FileBrowserDialog;

class FileBrowserProtocol {
public:
    virtual ~FileBrowserProtocol() = default;
    // A file was chosen in the dialog (`sender`), whose type and mode the delegate may read.
    virtual void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) {}
};
