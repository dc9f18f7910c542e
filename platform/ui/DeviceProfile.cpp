/*
 * Turns a profile name into a filled-in device description: the struct's default values already
 * describe the iPad, and named overwrites what differs for the two phones.
 */
#include "platform/ui/DeviceProfile.h"

std::optional<DeviceProfile> DeviceProfile::named(const std::string& name) {
    DeviceProfile p;
    p.name = name;
    // The defaults stand as they are here, so editing one in the header changes this profile, and
    // also the phones wherever they don't set that field.
    if (name == "ipad") return p;
    if (name == "iphone" || name == "iphone-notch") {
        p.idiom = UIUserInterfaceIdiom::Phone;
        p.orientation = UIInterfaceOrientation::Portrait;
        p.model = "iPhone";
        p.deviceName = "Stelvane iPhone";
        p.keyboardHeightPortrait = 216;
        p.keyboardHeightLandscape = 162;
        if (name == "iphone") {
            p.portraitSize = {375, 667};
            p.platform = "iPhone10,4";
        } else {
            // The home indicator's strip is part of the keyboard.
            p.keyboardHeightPortrait = 291;
            p.keyboardHeightLandscape = 171;
            p.portraitSize = {375, 812};
            p.portraitSafeArea = {44, 0, 34, 0};
            p.landscapeSafeArea = {0, 44, 21, 44};
            p.platform = "iPhone10,6";
        }
        return p;
    }
    return std::nullopt;
}

std::vector<std::string> DeviceProfile::names() { return {"ipad", "iphone", "iphone-notch"}; }
