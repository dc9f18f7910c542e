#pragma once

// The user's settings: fifteen values, each under its own key (the property's name) in the
// standard user defaults. Holds no state of its own; a value never written reads as the
// default registered at launch (registerDefaults). Setters do not force the defaults to disk:
// the settings form synchronizes once after writing them all.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

class Preferences;
using PreferencesPtr = std::shared_ptr<Preferences>;

class Preferences : public Object {
public:
    // The platform's interface idioms and orientations.
    static constexpr int phoneIdiom = 0;
    static constexpr int padIdiom = 1;
    static constexpr int portrait = 1;
    static constexpr int landscapeLeft = 3;

    // The device the tile and row defaults are computed for: its idiom and the height of its
    // screen, in points, in the orientation at the time.
    struct Screen {
        int idiom = padIdiom;
        double height = 1024;
    };
    // The screens of the devices the application runs as: an iPad of 768 x 1024 points and an
    // iPhone of 375 x 667, in the given orientation (3 and 4 are landscape).
    static Screen standardScreen(int idiom, int orientation);
    // The defaults for such a screen: tiles = integer part of (h / 60) x 2 on a phone and of
    // (h / 65) x 2 on any other device; rows = integer part of h / 30.
    static std::int64_t defaultTiles(const Screen& screen);
    static std::int64_t defaultRows(const Screen& screen);
    // Where defaultValues learns the current device. Until the interface layer installs its
    // own, the answer is the iPad in portrait. nullptr restores that. The source, and so
    // defaultValues, belong to the main queue, where the interface layer answers: using them
    // on another thread raises.
    static void setScreenSource(std::function<Screen()> source);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // The fifteen keys and their defaults, tiles and rows for the current screen.
    static Dictionary defaultValues();
    // Registers defaultValues as the user defaults' fallback values (nothing is written).
    static void registerDefaults();

    // Number and text settings answer the stored object as it is; flags its boolean value.
    Value tiles() const;
    void setTiles(const Value& value);
    Value rows() const;
    void setRows(const Value& value);
    bool sslvalidation() const;
    void setSslvalidation(bool value);
    bool statusbar() const;
    void setStatusbar(bool value);
    bool firstlaunch() const;
    void setFirstlaunch(bool value);
    Value listenerPort() const;
    void setListenerPort(const Value& value);
    void setlistenerPort(const Value& value) { setListenerPort(value); }
    bool autofitfont() const;
    void setAutofitfont(bool value);
    Value imagetheme() const;
    void setImagetheme(const Value& value);
    // A stored "Default" reads as the image theme.
    Value bartheme() const;
    void setBartheme(const Value& value);
    bool ioslanguage() const;
    void setIoslanguage(bool value);
    Value background() const;
    void setBackground(const Value& value);
    bool gradient() const;
    void setGradient(bool value);
    bool debug() const;
    void setDebug(bool value);
    // Always YES, whatever is stored.
    bool disablebuttonborder() const { return true; }
    void setDisablebuttonborder(bool value);
    Value tilestheme() const;
    void setTilestheme(const Value& value);

    // Every setting back to its default, except firstlaunch.
    void resetPreferences();
};
