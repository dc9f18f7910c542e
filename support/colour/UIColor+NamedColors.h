#pragma once

// Eight dictionaries of colour names, each mapping a name (matched exactly, case included)
// to a hex string: "Base", "Crayon", "CSS", "System", "Wikipedia", "Quillmere", "xkcd" and
// "PseudoPantone", visited in that order. Colours are looked up by name, a colour's nearest
// name is found by RGB distance, and a colour is described in one line.
//
// Missing or unknown names answer nothing and, where said, log a line on the error stream.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIColor.h"

// Builds the dictionaries once; later calls do nothing. Every operation below calls it.
void initializeColorDictionaries();
std::vector<std::string> availableColorDictionaries();
// Name to hex string; nullptr for an unknown name ("Error: invalid dictionary name" for none).
const Dictionary* colorDictionaryNamed(const std::optional<std::string>& name);

// An unknown colour name answers nothing without a log line; an unknown dictionary logs
// "Error: invalid dictionary name".
std::optional<UIColor> colorWithName(const std::optional<std::string>& name,
                                     const std::optional<std::string>& inDictionary);
// The first dictionary, in order, that has the name.
std::optional<UIColor> colorWithName(const std::optional<std::string>& name);

// The name in the dictionary whose colour is nearest; the first met wins a tie. Raises for a
// colour without RGB components.
std::optional<std::string> closestColorNameUsingDictionary(const UIColor& color,
                                                           const std::optional<std::string>& dictionaryName);
std::optional<std::string> closestCrayonName(const UIColor& color);
std::optional<std::string> closestCSSName(const UIColor& color);
std::optional<std::string> closestBaseName(const UIColor& color);
std::optional<std::string> closestSystemColorName(const UIColor& color);
std::optional<std::string> closestWikipediaColorName(const UIColor& color);
std::optional<std::string> closestPseudoPantoneName(const UIColor& color);
// Over every dictionary but "PseudoPantone".
std::optional<std::string> closestColorName(const UIColor& color);
// Dictionary name to the colour's nearest name in it.
Dictionary closestColors(const UIColor& color);
// The nearest plain colour: a grey for a dull colour (by RGB distance), else the nearest
// hue among red, green, blue, cyan, yellow, magenta, orange, purple and brown.
UIColor closestMensColor(const UIColor& color);

// "FF7F00 [255 127 0] (Orange): RGB:(...) HSB:(...) CMYK:(...) alpha: 1.000000".
std::string valueString(const UIColor& color);
