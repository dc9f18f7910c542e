/*
 * Translates option numbers into record codes, by plain casts where the two agree and by tables
 * where they differ. The table lookups do not check their index, so an option must lie from 0 to
 * below the matching _NUM_ constant.
 */
#include "reports/xls/FormatOptions.h"

namespace FormatOptions {

std::uint8_t HorizontalAlignmentCode(int option) {
    return static_cast<std::uint8_t>(option);
}

std::uint8_t VerticalAlignmentCode(int option) {
    return static_cast<std::uint8_t>(option);
}

std::uint8_t IndentCode(int option) {
    // Options 0 to 16 stand for themselves; the last two map to single high bits.
    if (option == 17) return 64;
    if (option == 18) return 128;
    return static_cast<std::uint8_t>(option);
}

std::uint8_t OrientationCode(int option) {
    static const std::uint8_t codes[_NUM_TXTORI_OPTIONS] = {0, 255, 90, 180};
    return codes[option];
}

std::uint8_t FillCode(int option) {
    // The order differs from the codes: option 2 gives 3, option 3 gives 2, option 5 gives 17.
    static const std::uint8_t codes[_NUM_FILL_OPTIONS] = {0, 1, 3, 2, 4, 17, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return codes[option];
}

std::uint8_t BorderStyleCode(int option) {
    return static_cast<std::uint8_t>(option);
}

std::uint8_t ColourIndex(int option) {
    static const std::uint8_t indexes[_NUM_COLOR_NAMES] = {
        0,  8,  60, 59, 58, 56, 18, 62, 63, 16, 53, 19, 17, 21, 12, 54, 23, 10, 52, 50,
        57, 49, 48, 20, 55, 14, 51, 13, 11, 15, 40, 61, 22, 45, 47, 43, 42, 41, 44, 46,
        9,  24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 64, 65};
    return indexes[option];
}

std::uint16_t FontWeight(int option) {
    // Options do not follow weight: 0 gives 700 and 2 gives 400.
    static const std::uint16_t weights[_NUM_BOLD_OPTIONS] = {700, 550, 400, 800};
    return weights[option];
}

std::uint8_t UnderlineCode(int option) {
    static const std::uint8_t codes[_NUM_UNDERLINE_OPTIONS] = {0x00, 0x01, 0x02, 0x21, 0x22};
    return codes[option];
}

std::uint16_t ScriptCode(int option) {
    return static_cast<std::uint16_t>(option);
}

std::uint16_t BuiltinFormatIndex(int option) {
    if (option < 0 || option > FMT_TEXT) return 0;
    // The indexes skip from 22 to 37: option 23 gives 37 and option 35 gives 49.
    return static_cast<std::uint16_t>(option <= 22 ? option : option + 14);
}

}  // namespace FormatOptions
