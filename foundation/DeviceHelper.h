#pragma once

// What layout code asks about the device in one place: phone or tablet, which screen,
// which orientation, which system, how large the safe area of a notched phone is.
// Main thread only (it reads the key window, the status bar and the screen).

#include <string>

#include "platform/graphics/CGGeometry.h"

class DeviceHelper {
public:
    static bool isIPAD();
    static bool isIPHONE();
    static CGRect getScreenSize();
    static bool isPortrait();
    // The status bar's orientation: 1 portrait, 2 upside down, 3 and 4 landscape.
    static int getCurrentOrientation();
    static std::string deviceName();
    static bool isIOS7();
    static bool isIOS8();
    static bool isIPHONE6();
    static bool isIPHONE6PLUS();
    static bool isIPHONEX();
    // Either orientation.
    static bool isIPHONEX1();
    static bool isIPHONEXSMAX();
    static bool isIPHONEXSMAX1();
    static bool isIPADPRO();
    static bool isIPHONENOTCH();
    // The extra height screens add to their vertical layout over the base layout.
    static double getHeightDiff();
    // The key window's left and top safe-area insets (single precision), (0, 0) before 11.
    static CGPoint safeArea();
    // Each show adds one level of ignored touches, each hide removes one.
    static void showNetworkActivityIndicator();
    static void hideNetworkActivityIndicator();
};
