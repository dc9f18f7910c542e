#pragma once

// The name an exported document is offered under in the save dialog and attached to a mail
// as: the title of the grid (or chart) with the document's extension, "Orders.xls". Titles
// are free text, often paths from the bridge ("$/Project/a.cs"), so the name is made safe
// first: "/", NUL and control characters become "_", a title that names no file ("", ".",
// "..") becomes "Export", and a title too long for a file name is cut, between characters.

#include <string>

class ExportFileName {
public:
    ExportFileName() = delete;

    // The longest file name the file system takes, in bytes.
    static constexpr std::size_t maximumLength = 255;

    // The safe title, "." and the extension.
    static std::string forTitle(const std::string& title, const std::string& extension);
    // The title made safe as a file name, without the length limit.
    static std::string base(const std::string& title);
};
