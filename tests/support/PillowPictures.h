#pragma once

// Pictures of one colour written by an independent writer (Pillow), for the tests that show
// each format the decoder reads.

#include <string>
#include <vector>

#include "platform/foundation/Value.h"

struct PillowPicture {
    std::string format;  // Pillow's name: "PNG", "JPEG", "GIF", "BMP", "TIFF", "ICO"
    int width = 0, height = 0;
    std::string colour;   // "#rrggbb"
    int orientation = 1;  // the EXIF orientation a JPEG or TIFF records; the pixels are not turned
};

// The files' bytes, in order, from one run of the interpreter; a picture that could not be
// written fails the test and comes back empty.
std::vector<Bytes> picturesByPillow(const std::vector<PillowPicture>& pictures);
