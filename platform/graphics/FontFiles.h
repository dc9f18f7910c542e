#pragma once

// The fonts text is set in: the faces of the DejaVu core package and nothing else, so that no
// machine's font setup changes a measurement.

#include <string>
#include <vector>

struct _FcConfig;

namespace FontFiles {

// The files, in the order font matching is offered them. The slanted faces serve italic text
// of web pages; pango slants the upright ones where a machine lacks them.
const std::vector<std::string>& names();
// Where they are read from: STELVANE_FONT_DIR when set, else the package's folder.
std::string folder();
// A fontconfig configuration that offers exactly those of the files in `folder` that exist.
// Each is described as the system's font cache has it where that cache holds the folder and is
// current (reading a file's tables and character map took longer than setting all of a first
// screen's text); a file it lacks is read.
_FcConfig* makeConfig(const std::string& folder);

}  // namespace FontFiles
