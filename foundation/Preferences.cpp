/*
 * Passes the settings straight through to the standard user defaults, so two instances see the
 * same values. defaultValues builds the table of fallbacks, sizing tiles and rows from the screen
 * the installed source reports; registerDefaults registers that table, and resetPreferences hands
 * it to classFromDictionary to write it back. The names in classProperties, the keys of
 * defaultValues and the keys used by the accessors must agree, because they meet only as strings.
 * Whatever reaches the screen source has to run on the main thread.
 */
#include "foundation/Preferences.h"

#include "foundation/NSDictionary+RunTime.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

// The main queue's: it asks the interface layer, which lives there.
std::function<Preferences::Screen()>& screenSource() {
    // Checked before the reference is handed out, so installing a source is held to the main
    // thread just as reading it is.
    NSAssert(DispatchQueue::isMainThread(), "The preferences' screen source belongs to the main queue.");
    static std::function<Preferences::Screen()> source;
    return source;
}

// Objective-C property attribute strings: T introduces the type, @ an object of the quoted class.
// They are given for the settings that travel as Value, whose C++ type does not tell a number from
// a text.
constexpr const char* numberType = "T@\"NSNumber\"";
constexpr const char* textType = "T@\"NSString\"";

}  // namespace

// Any idiom other than the phone gets the tablet's height. In landscape the short side is the
// height: a phone gives 375 there and 667 otherwise.
Preferences::Screen Preferences::standardScreen(int idiom, int orientation) {
    const bool landscape = orientation == 3 || orientation == 4;
    if (idiom == phoneIdiom) return Screen{idiom, landscape ? 375.0 : 667.0};
    return Screen{idiom, landscape ? 768.0 : 1024.0};
}

std::int64_t Preferences::defaultTiles(const Screen& screen) {
    const double perTile = screen.idiom == phoneIdiom ? 60.0 : 65.0;
    // Doubled before the fraction is cut, so the result can be odd: 1024 / 65 * 2 is about 31.5
    // and gives 31, whereas cutting first would give 30. A phone of 667 points gives 22.
    return std::int64_t(screen.height / perTile * 2);
}

// The cast drops the fraction: 1024 points give 34 rows, 768 give 25 and 667 give 22.
std::int64_t Preferences::defaultRows(const Screen& screen) { return std::int64_t(screen.height / 30.0); }

void Preferences::setScreenSource(std::function<Screen()> source) { screenSource() = std::move(source); }

const PropertyTable& Preferences::classProperties() {
    // Built on the first call and shared after it, starting from the properties of Object. A new
    // setting needs an entry here as well as a key in defaultValues, so that the reset can match
    // the two.
    static const PropertyTable table =
        PropertyTable::declare<Preferences>(Object::classProperties())
            .property("tiles", &Preferences::tiles, &Preferences::setTiles, {.type = numberType})
            .property("rows", &Preferences::rows, &Preferences::setRows, {.type = numberType})
            .property("sslvalidation", &Preferences::sslvalidation, &Preferences::setSslvalidation)
            .property("statusbar", &Preferences::statusbar, &Preferences::setStatusbar)
            .property("firstlaunch", &Preferences::firstlaunch, &Preferences::setFirstlaunch)
            .property("listenerPort", &Preferences::listenerPort, &Preferences::setListenerPort, {.type = numberType})
            .property("autofitfont", &Preferences::autofitfont, &Preferences::setAutofitfont)
            .property("imagetheme", &Preferences::imagetheme, &Preferences::setImagetheme, {.type = textType})
            .property("bartheme", &Preferences::bartheme, &Preferences::setBartheme, {.type = textType})
            .property("ioslanguage", &Preferences::ioslanguage, &Preferences::setIoslanguage)
            .property("background", &Preferences::background, &Preferences::setBackground, {.type = textType})
            .property("gradient", &Preferences::gradient, &Preferences::setGradient)
            .property("debug", &Preferences::debug, &Preferences::setDebug)
            .property("disablebuttonborder", &Preferences::disablebuttonborder, &Preferences::setDisablebuttonborder)
            .property("tilestheme", &Preferences::tilestheme, &Preferences::setTilestheme, {.type = textType});
    return table;
}

Dictionary Preferences::defaultValues() {
    // Used until a source is installed: 1024 points, so 31 tiles and 34 rows.
    Screen screen = standardScreen(padIdiom, portrait);
    if (screenSource()) screen = screenSource()();
    return Dictionary{
        {"tiles", Value(static_cast<long long>(defaultTiles(screen)))},
        {"rows", Value(static_cast<long long>(defaultRows(screen)))},
        {"sslvalidation", Value(true)},
        {"statusbar", Value(false)},
        {"firstlaunch", Value(true)},
        {"listenerPort", Value(12345)},
        {"autofitfont", Value(true)},
        {"imagetheme", Value("Blue")},
        {"bartheme", Value("Blue")},
        {"ioslanguage", Value(true)},
        {"background", Value("TinyGrid")},
        {"gradient", Value(false)},
        {"debug", Value(false)},
        {"disablebuttonborder", Value(true)},
        {"tilestheme", Value("Grey")},
    };
}

// The fallbacks are computed for the screen at this moment, and a later turn does not alter them.
// The registration lives in memory, so each launch has to repeat it before settings are read.
void Preferences::registerDefaults() { defaults().registerDefaults(defaultValues()); }

// The getters that answer a Value do not check what kind of object is stored; code that needs a
// number or a text has to test it, as bartheme does.
Value Preferences::tiles() const { return defaults().objectForKey("tiles"); }
void Preferences::setTiles(const Value& value) { defaults().setObject(value, "tiles"); }
Value Preferences::rows() const { return defaults().objectForKey("rows"); }
void Preferences::setRows(const Value& value) { defaults().setObject(value, "rows"); }
bool Preferences::sslvalidation() const { return defaults().boolForKey("sslvalidation"); }
void Preferences::setSslvalidation(bool value) { defaults().setBool(value, "sslvalidation"); }
bool Preferences::statusbar() const { return defaults().boolForKey("statusbar"); }
void Preferences::setStatusbar(bool value) { defaults().setBool(value, "statusbar"); }
bool Preferences::firstlaunch() const { return defaults().boolForKey("firstlaunch"); }
void Preferences::setFirstlaunch(bool value) { defaults().setBool(value, "firstlaunch"); }
Value Preferences::listenerPort() const { return defaults().objectForKey("listenerPort"); }
void Preferences::setListenerPort(const Value& value) { defaults().setObject(value, "listenerPort"); }
bool Preferences::autofitfont() const { return defaults().boolForKey("autofitfont"); }
void Preferences::setAutofitfont(bool value) { defaults().setBool(value, "autofitfont"); }
Value Preferences::imagetheme() const { return defaults().objectForKey("imagetheme"); }
void Preferences::setImagetheme(const Value& value) { defaults().setObject(value, "imagetheme"); }
bool Preferences::ioslanguage() const { return defaults().boolForKey("ioslanguage"); }
void Preferences::setIoslanguage(bool value) { defaults().setBool(value, "ioslanguage"); }
Value Preferences::background() const { return defaults().objectForKey("background"); }
void Preferences::setBackground(const Value& value) { defaults().setObject(value, "background"); }
bool Preferences::gradient() const { return defaults().boolForKey("gradient"); }
void Preferences::setGradient(bool value) { defaults().setBool(value, "gradient"); }
bool Preferences::debug() const { return defaults().boolForKey("debug"); }
void Preferences::setDebug(bool value) { defaults().setBool(value, "debug"); }
void Preferences::setDisablebuttonborder(bool value) { defaults().setBool(value, "disablebuttonborder"); }
Value Preferences::tilestheme() const { return defaults().objectForKey("tilestheme"); }
void Preferences::setTilestheme(const Value& value) { defaults().setObject(value, "tilestheme"); }

Value Preferences::bartheme() const {
    Value stored = defaults().objectForKey("bartheme");
    // Only the reading is redirected: the store keeps "Default", so the bar follows later changes
    // of the image theme. With imagetheme at "Blue", a stored "Default" reads as "Blue", while a
    // stored "Grey" stays "Grey".
    if (stored.isString() && stored.asString() == "Default") return imagetheme();
    return stored;
}

void Preferences::setBartheme(const Value& value) { defaults().setObject(value, "bartheme"); }

void Preferences::resetPreferences() {
    // Read before the table is applied, because the table carries firstlaunch as true and would
    // overwrite a stored false.
    const bool first = firstlaunch();
    // Tiles and rows are computed for the screen as it is now, which also ties the reset to the
    // main thread.
    classFromDictionary(Value(defaultValues()), *this);
    setFirstlaunch(first);
}
