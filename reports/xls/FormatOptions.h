#pragma once

// The option tables of cell formatting: option numbers callers pass, and the codes the records
// store.

#include <cstdint>

inline constexpr int _NUM_HALIGN_OPTIONS = 7;
inline constexpr int _NUM_VALIGN_OPTIONS = 4;
inline constexpr int _NUM_INDENT_OPTIONS = 19;
inline constexpr int _NUM_TXTORI_OPTIONS = 4;
inline constexpr int _NUM_FILL_OPTIONS = 19;
inline constexpr int _NUM_BORDER_STYLES = 8;
inline constexpr int _NUM_BORDERS = 5;
inline constexpr int _NUM_COLOR_NAMES = 59;
inline constexpr int _NUM_BOLD_OPTIONS = 4;
inline constexpr int _NUM_UNDERLINE_OPTIONS = 5;
inline constexpr int _NUM_SCRIPT_OPTIONS = 3;
// The last built-in number format option (text, "@").
inline constexpr int FMT_TEXT = 35;

// Colour option 57: system window text; 58: system window background.
inline constexpr int COLOR_OPTION_WINDOW_TEXT = 57;
inline constexpr int COLOR_OPTION_WINDOW_BACKGROUND = 58;

namespace FormatOptions {

std::uint8_t HorizontalAlignmentCode(int option);
std::uint8_t VerticalAlignmentCode(int option);
std::uint8_t IndentCode(int option);
std::uint8_t OrientationCode(int option);
std::uint8_t FillCode(int option);
std::uint8_t BorderStyleCode(int option);
// Palette index of a colour option (fonts and XFs share the table).
std::uint8_t ColourIndex(int option);
std::uint16_t FontWeight(int option);
std::uint8_t UnderlineCode(int option);
std::uint16_t ScriptCode(int option);
// BIFF8 built-in number format index of an option 0..35; other options mean 0 (General).
std::uint16_t BuiltinFormatIndex(int option);

}  // namespace FormatOptions
