/*
 * Builds a plain launch window from the bundle's settings: a background colour with the program's
 * display name centred on it, in black or white depending on how light that colour is.
 */
#include "platform/ui/LaunchScreen.h"

#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace {

// "#RRGGBB", else white.
UIColor backgroundColor(const Value& name) {
    // Anything but a string becomes empty text and fails the length test. "#336699" passes and
    // gives red 0x33 / 255 = 0.2, green 0.4 and blue 0.6.
    const std::string text = name.isString() ? name.asString() : "";
    if (text.size() != 7 || text[0] != '#') return UIColor::whiteColor();
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    // Parsing stops at the first character that is not a hex digit, so "#12345G" ends early and
    // gives white.
    if (!end || *end != '\0') return UIColor::whiteColor();
    return UIColor::colorWithRed(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1);
}

}  // namespace

std::shared_ptr<UIWindow> LaunchScreen::makeWindow() {
    const NSBundle& bundle = NSBundle::mainBundle();
    const Value settings = bundle.objectForInfoDictionaryKey("UILaunchScreen");
    const UIColor color = backgroundColor(settings.isDictionary() ? settings.asDictionary().get("UIColorName") : Value());

    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(color);
    auto name = std::make_shared<UILabel>(window->bounds());
    // Lets the label follow the window when its size changes.
    name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    name->setText(bundle.objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
    name->setTextAlignment(NSTextAlignment::Center);
    name->setFont(UIFont::boldSystemFontOfSize(36));
    double red = 1, green = 1, blue = 1, alpha = 1;
    color.getRed(&red, &green, &blue, &alpha);
    // A weighted brightness, with green counting most: "#336699" gives about 0.37, so its text is
    // white.
    const bool light = 0.2126 * red + 0.7152 * green + 0.0722 * blue > 0.5;
    name->setTextColor(light ? UIColor::blackColor() : UIColor::whiteColor());
    window->addSubview(name);
    return window;
}
