/*
 * Finds colours by name and names by colour. The name tables sit in one static dictionary of
 * dictionaries, built by the first call that needs it, and hold hex strings that are parsed anew
 * on each lookup. Nearest-name searches rest on closestColorNameUsingDictionary, which scans one
 * table by RGB distance; closestColorName and closestColors run it over several tables.
 * closestMensColor works apart from the tables, on two fixed lists of platform colours.
 * valueString gathers the read-outs and the nearest name into one line.
 */
#include "support/colour/UIColor+NamedColors.h"

#include <cstdio>
#include <limits>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/StringFormat.h"
#include "support/colour/NamedColorData.h"
#include "support/colour/UIColor+Conversions.h"
#include "support/colour/UIColor+Extras.h"
#include "support/colour/UIColor+Parsing.h"

namespace {

// Dictionary name to its dictionary (name to hex string). Built once, read-only afterwards.
const Dictionary& library() {
    // A function-local static is initialised once even when several threads make the first call
    // together; the others wait for it.
    static const Dictionary dictionaries = [] {
        Dictionary all;
        // The order of the lists becomes the visiting order, which decides which dictionary
        // answers for a shared name and which wins a tie in closestColorName.
        for (const NamedColorList& list : namedColorLists()) {
            Dictionary colours;
            for (std::size_t i = 0; i < list.count; ++i) colours.set(list.entries[i].name, Value(list.entries[i].hex));
            all.set(list.dictionaryName, Value(std::move(colours)));
        }
        return all;
    }();
    return dictionaries;
}

// The pointer leads into the static library, so callers must not free it.
const Dictionary* dictionaryOrNull(const std::string& name) {
    const Value* found = library().find(name);
    return found ? &found->asDictionary() : nullptr;
}

// Largest single-precision value: where the nearest-name searches start.
const double farthest = std::numeric_limits<float>::max();

}  // namespace

// Calling this early moves the cost of building the tables away from the first lookup.
void initializeColorDictionaries() { library(); }

std::vector<std::string> availableColorDictionaries() { return library().keys(); }

// An absent name is logged but an unknown one is not, whereas colorWithName logs both.
const Dictionary* colorDictionaryNamed(const std::optional<std::string>& name) {
    if (!name) {
        logLine("Error: invalid dictionary name");
        return nullptr;
    }
    return dictionaryOrNull(*name);
}

std::optional<UIColor> colorWithName(const std::optional<std::string>& name,
                                     const std::optional<std::string>& inDictionary) {
    initializeColorDictionaries();
    if (!name || !inDictionary) {
        logLine("Error: invalid color or dictionary name");
        return std::nullopt;
    }
    const Dictionary* colours = dictionaryOrNull(*inDictionary);
    if (!colours) {
        logLine("Error: invalid dictionary name");
        return std::nullopt;
    }
    const Value* hex = colours->find(*name);
    // Stays silent because the overload without a dictionary calls this for one dictionary after
    // another, and a log line here would appear for each miss.
    if (!hex) return std::nullopt;
    return colorWithHexString(hex->asString());
}

std::optional<UIColor> colorWithName(const std::optional<std::string>& name) {
    initializeColorDictionaries();
    if (!name) {
        logLine("Error: invalid color name");
        return std::nullopt;
    }
    for (const std::string& dictionary : availableColorDictionaries()) {
        // The names come from the library itself, so the invalid-dictionary message cannot appear.
        // An entry whose hex string does not parse counts as a miss, and the search goes on.
        if (auto colour = colorWithName(name, dictionary)) return colour;
    }
    return std::nullopt;
}

std::optional<std::string> closestColorNameUsingDictionary(const UIColor& color,
                                                           const std::optional<std::string>& dictionaryName) {
    NSAssert(canProvideRGBComponents(color), "Must be a RGB color to use closestColorName");
    if (!dictionaryName) {
        logLine("Error: Must suply dictionary name to look up color");
        return std::nullopt;
    }
    const Dictionary* colours = dictionaryOrNull(*dictionaryName);
    if (!colours) {
        logLine("Error: invalid dictionary name");
        return std::nullopt;
    }
    double best = farthest;
    const std::string* bestName = nullptr;
    for (const auto& [name, hex] : *colours) {
        auto candidate = colorWithHexString(hex.asString());
        // An entry that does not parse is left out of the search instead of ending it.
        if (!candidate) continue;
        double d = distanceFrom(color, *candidate);
        // The strict comparison keeps the first of equally near entries. A distance that is not a
        // number compares false, so if no entry gives a usable distance bestName stays null and
        // nothing is returned.
        if (best > d) {
            best = d;
            bestName = &name;
        }
    }
    if (!bestName) return std::nullopt;
    return *bestName;
}

// These shortcuts depend on the literal matching a dictionary's name exactly; a renamed table
// would make its shortcut log an error and answer nothing.
std::optional<std::string> closestCrayonName(const UIColor& color) { return closestColorNameUsingDictionary(color, "Crayon"); }
std::optional<std::string> closestCSSName(const UIColor& color) { return closestColorNameUsingDictionary(color, "CSS"); }
std::optional<std::string> closestBaseName(const UIColor& color) { return closestColorNameUsingDictionary(color, "Base"); }
std::optional<std::string> closestSystemColorName(const UIColor& color) {
    return closestColorNameUsingDictionary(color, "System");
}
std::optional<std::string> closestWikipediaColorName(const UIColor& color) {
    return closestColorNameUsingDictionary(color, "Wikipedia");
}
std::optional<std::string> closestPseudoPantoneName(const UIColor& color) {
    return closestColorNameUsingDictionary(color, "PseudoPantone");
}

std::optional<std::string> closestColorName(const UIColor& color) {
    NSAssert(canProvideRGBComponents(color), "Must be a RGB color to use closestColorName");
    double best = farthest;
    std::optional<std::string> bestName;
    for (const std::string& dictionary : availableColorDictionaries()) {
        // Left out of this search alone: closestColors still reports this dictionary, and
        // closestPseudoPantoneName asks it directly.
        if (dictionary == "PseudoPantone") continue;
        auto name = closestColorNameUsingDictionary(color, dictionary);
        if (!name) continue;
        // The helper returns a name without its distance, so the name is turned back into a colour
        // and measured again to compare the dictionaries with each other.
        auto candidate = colorWithName(*name, dictionary);
        if (!candidate) continue;
        double d = distanceFrom(color, *candidate);
        // On equal distances the earlier dictionary keeps its name.
        if (d < best) {
            best = d;
            bestName = std::move(name);
        }
    }
    return bestName;
}

Dictionary closestColors(const UIColor& color) {
    Dictionary out;
    for (const std::string& dictionary : availableColorDictionaries()) {
        // A dictionary without a nearest name gets no key. The check for RGB components happens
        // inside the helper.
        if (auto name = closestColorNameUsingDictionary(color, dictionary)) out.set(dictionary, Value(*name));
    }
    return out;
}

UIColor closestMensColor(const UIColor& color) {
    static const std::vector<UIColor> chromatic = {
        UIColor::redColor(),    UIColor::greenColor(),   UIColor::blueColor(),
        UIColor::cyanColor(),   UIColor::yellowColor(),  UIColor::magentaColor(),
        UIColor::orangeColor(), UIColor::purpleColor(),  UIColor::brownColor(),
    };
    static const std::vector<UIColor> greys = {
        UIColor::blackColor(), UIColor::lightGrayColor(), UIColor::grayColor(), UIColor::darkGrayColor(),
    };
    // Colourfulness equals the largest channel minus the smallest: (0.8, 0.5, 0.4) gives (0.3 +
    // 0.1 + 0.4) / 2 = 0.4, below 0.45, so it is matched with the greys.
    bool dull = colorfulness(color) < double(0.45f);
    const std::vector<UIColor>& candidates = dull ? greys : chromatic;
    double best = farthest;
    // Starting at the first candidate guarantees an answer, black or red, even if no distance
    // compares smaller.
    const UIColor* bestColour = &candidates.front();
    for (const UIColor& candidate : candidates) {
        // Hue alone would say nothing useful about a grey, hence the two measures. Hue distance
        // does not wrap: hue 0.95 is nearer to magenta, at about 0.83, than to red at 0.
        double d = dull ? distanceFrom(color, candidate) : hueDistanceFrom(color, candidate);
        if (best > d) {
            best = d;
            bestColour = &candidate;
        }
    }
    return *bestColour;
}

std::string valueString(const UIColor& color) {
    std::string inks;
    for (double ink : cmyk(color)) {
        if (!inks.empty()) inks += ", ";
        inks += Value(ink).description();
    }
    auto hex = hexStringValue(color);
    auto name = closestColorName(color);
    // The arguments must keep the order and types of the format. The bytes are truncated, so a
    // green of 0.5 shows as 127 beside 0.500000; a missing hex string or name is passed as a null
    // Value.
    return stringWithFormat("%@ [%d %d %d] (%@): RGB:(%f, %f, %f) HSB:(%f, %f, %f) CMYK:(%@) alpha: %f",
                            hex ? Value(*hex) : Value(), int(redByte(color)), int(greenByte(color)),
                            int(blueByte(color)), name ? Value(*name) : Value(), red(color), green(color),
                            blue(color), hue(color), saturation(color), brightness(color), inks, alpha(color));
}
