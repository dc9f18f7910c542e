#pragma once

// A source tab as the workspace's Save sends it back to the machine: the file it shows, the
// text now in it, and what the machine holds once saved. The source tab's page adopts it.
// Main queue only.

#include <string>

class EditedSource {
public:
    // The path of decompiled code, which has no file to save to.
    static constexpr const char* decompiledPath = "DECOMPILED";

    virtual ~EditedSource() = default;

    // The bridge's item Id of the file; "" when it has none.
    virtual const std::string& sourceId() const = 0;
    // The file's path on the machine, or decompiledPath.
    virtual const std::string& sourceFile() const = 0;
    // The text now in the page.
    virtual std::string editedText() const = 0;
    // The text was saved on the machine.
    virtual void markSaved(const std::string& text) = 0;
};
