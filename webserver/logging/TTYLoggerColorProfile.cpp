/*
 * Turns a pair of optional colours into the escape sequences of one terminal kind. The constructor
 * asks TTYLogger for that kind's colour table: with a table it takes the code of the nearest
 * entry, without one it either spells out the components or leaves the codes empty. A colour that
 * is not given keeps its fields at their defaults, so a rule may set the foreground alone or the
 * background alone.
 */
#include "webserver/logging/TTYLoggerColorProfile.h"

#include <cstdio>

#include "webserver/logging/TTYLogger.h"

namespace {

constexpr const char* escape = "\x1b[";
// The plug-in's codes are kept in 24-byte buffers with their terminating zero.
constexpr std::size_t maximumCodeLength = 23;

// Drops the fraction: 0.5 becomes 127 and 1.0 becomes 255.
unsigned component(double fraction) { return unsigned(fraction * 255); }

}  // namespace

TTYLoggerColorProfile::TTYLoggerColorProfile(std::optional<LogColor> foregroundColor,
                                             std::optional<LogColor> backgroundColor, std::int32_t flag,
                                             std::int32_t context, TTYColorSupport colorSupport)
    : mask(flag), context(context) {
    const auto& table = TTYLogger::colorTable(colorSupport);
    auto makeCode = [&](const LogColor& color, bool foreground, std::size_t& index,
                        std::optional<std::string>& raw) -> std::string {
        if (!table.empty()) {
            // The index is looked up for the same terminal kind as the table, so it is in range
            // here; the table is known not to be empty.
            index = TTYLogger::codeIndexForColor(color, colorSupport);
            raw = foreground ? table[index].foregroundCode : table[index].backgroundCode;
            return escape + *raw;
        }
        if (colorSupport == TTYColorSupport::ConsoleColors) {
            char code[maximumCodeLength + 1];
            // With components up to 255 the longest code has 16 characters: two of escape, two for
            // the kind and twelve for "255,255,255;". Anything longer is cut to the buffer.
            std::snprintf(code, sizeof code, "%s%s%u,%u,%u;", escape, foreground ? "fg" : "bg",
                          component(color.red), component(color.green), component(color.blue));
            return code;
        }
        return "";
    };
    if (foregroundColor) {
        fg_r = component(foregroundColor->red);
        fg_g = component(foregroundColor->green);
        fg_b = component(foregroundColor->blue);
        fgCode = makeCode(*foregroundColor, true, fgCodeIndex, fgCodeRaw);
    }
    if (backgroundColor) {
        bg_r = component(backgroundColor->red);
        bg_g = component(backgroundColor->green);
        bg_b = component(backgroundColor->blue);
        bgCode = makeCode(*backgroundColor, false, bgCodeIndex, bgCodeRaw);
    }
    if (!table.empty())
        resetCode = std::string(escape) + "0m";
    else if (colorSupport == TTYColorSupport::ConsoleColors)
        resetCode = std::string(escape) + ";";
}

std::string TTYLoggerColorProfile::description() const {
    char text[256];
    // Prints the raw suffixes, which lack the escape prefix, so the text cannot recolour a
    // terminal it is shown on. They are "(null)" when the terminal has no colour table.
    std::snprintf(text, sizeof text, "<TTYLoggerColorProfile: %p mask:%i ctxt:%i fg:%u,%u,%u bg:%u,%u,%u fgCode:%s bgCode:%s>",
                  static_cast<const void*>(this), int(mask), int(context), fg_r, fg_g, fg_b, bg_r, bg_g, bg_b,
                  fgCodeRaw ? fgCodeRaw->c_str() : "(null)", bgCodeRaw ? bgCodeRaw->c_str() : "(null)");
    return text;
}
