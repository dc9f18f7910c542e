#pragma once

// Questions about the device beyond the platform's own: the hardware identifier and what
// follows from it, the idiom as two tests, and screen bounds by orientation.

#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIDevice.h"

// The hardware model identifier ("iPad7,5").
std::string platform(const UIDevice& device);
// NO only for the first phones and pods, which had no retina screen.
bool hasRetinaDisplay(const UIDevice& device);
bool hasMultitasking(const UIDevice& device);
// Always NO: the application never uses a camera.
bool hasCamera(const UIDevice& device);
bool isiPhone(const UIDevice& device);
bool isIPad(const UIDevice& device);
// The status bar's orientation is portrait or upside down.
bool isPortrait(const UIDevice& device);
CGRect getScreenBoundsForCurrentOrientation(const UIDevice& device);
// The main screen's bounds; before iOS 8 (when the bounds did not follow the orientation)
// width and height are exchanged for a landscape orientation (3 or 4).
CGRect getScreenBoundsForOrientation(const UIDevice& device, int orientation);
