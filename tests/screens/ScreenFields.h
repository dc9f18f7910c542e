/*
 * Turns a screen description into a name-to-text map that a test can compare whole. The helpers
 * give lists and button bits a comma-joined text, and screenFields passes each value through one
 * filter that drops empty text, so an unset field leaves no entry. The kind entry is written past
 * that filter and is in every result.
 */
#pragma once

// Every field of a screen description that is set, by name, as text: a record compares with
// a short list of the fields it should carry, and any other field set shows up as a
// difference.

#include <map>
#include <string>

#include "screens/BridgeScreenData.h"

// A missing manager gives empty text and so no map entry, while a manager with no bit set gives
// "(empty)", which keeps the two cases apart. Ids are tried upwards, so bits set as 4, 1, 3 read
// "1,3,4".
inline std::string describeBits(const BitManagerPtr& bits) {
    if (!bits) return "";
    std::string text;
    for (std::uint32_t id = 0; id < BitManager::buttonCapacity; ++id)
        if (bits->getBit(id)) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text.empty() ? "(empty)" : text;
}

inline std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

inline std::map<std::string, std::string> screenFields(const ScreenData& screen) {
    std::map<std::string, std::string> fields;
    auto put = [&](const char* name, const std::string& value) {
        // Flags arrive here as "YES" or empty text, so a false flag is absent, not "NO".
        if (!value.empty()) fields[name] = value;
    };
    put("application", screen.application);
    put("title", screen.title);
    put("childscreen", screen.childscreen);
    put("toSegue", screen.toSegue);
    put("dataController", screen.dataController.name());
    put("rowView", screen.rowView.name());
    put("alternateRowView", screen.alternateRowView.name());
    put("contentismenu", screen.contentismenu ? "YES" : "");
    put("disclosure", screen.disclosure ? "YES" : "");
    put("id", screen.id);
    put("image", screen.image);
    put("childScreens", join(screen.childScreens));
    put("detailViewController", screen.detailViewController.name());
    put("buttonBits", describeBits(screen.buttonBits));
    put("searchbarBookmark", screen.searchbarBookmark ? "YES" : "");
    put("topButtonBits", describeBits(screen.topButtonBits));
    // The cast gives null for a plain ScreenData, which then has no bridge entries.
    if (auto bridge = dynamic_cast<const BridgeScreenData*>(&screen)) {
        fields["kind"] = "BridgeScreenData";
        put("brigeType", bridge->brigeType);
        put("bridgeMethod", bridge->bridgeMethod);
        put("determinBridgeParameters", bridge->determinBridgeParameters);
        put("titleField", bridge->titleField);
        put("bridgeEntity", bridge->bridgeEntity);
        put("keyFields", join(bridge->keyFields));
        put("bridgeParameters", join(bridge->bridgeParameters.keyEnumerator()));
        put("determineChildScreen", bridge->determineChildScreen);
        put("toolbarMethod", bridge->toolbarMethod);
        put("selectMethod", bridge->selectMethod);
    } else {
        fields["kind"] = "ScreenData";
    }
    return fields;
}
