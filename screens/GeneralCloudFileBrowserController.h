#pragma once

// The cloud browser as a screen of its own: a tapped file is previewed from the cloud.
// Main queue only.

#include "screens/CloudFileBrowserDataController.h"

class GeneralCloudFileBrowserController : public CloudFileBrowserDataController {
public:
    std::string className() const override { return "GeneralCloudFileBrowserController"; }

    void tapOnDisclosure(std::uint64_t row) override;
};
