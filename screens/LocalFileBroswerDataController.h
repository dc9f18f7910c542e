#pragma once

// The general browser of the documents folder, opened from the bridge list's settings: a
// folder opens as a further level of the same browser, a file is previewed; in editing mode
// each tile offers its delete button. No mode, delegate or name row. Main queue only.

#include "screens/FileBrowserDataController.h"

class LocalFileBroswerDataController : public FileBrowserDataController {
public:
    std::string className() const override { return "LocalFileBroswerDataController"; }

    void tapOnDisclosure(std::uint64_t row) override;
    std::optional<std::int8_t> tilesButtons() override { return 1; }
};
