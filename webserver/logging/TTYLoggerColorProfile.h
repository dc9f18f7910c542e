#pragma once

// One colour rule of the console logger: the flags and context (or the tag) it applies to,
// the colours as 0-255 components, and the escape sequences written around a line, made once
// when the rule is made.

#include <cstdint>
#include <optional>
#include <string>

#include "webserver/logging/LogColor.h"

// What the terminal understands, read from the environment.
enum class TTYColorSupport {
    None,
    Colors16,  // ANSI: TERM mentions "color"
    Colors256,  // ANSI: TERM mentions "color" and "256"
    ConsoleColors,  // 24-bit escapes: no TERM and ConsoleColors=YES
};

class TTYLoggerColorProfile {
public:
    TTYLoggerColorProfile(std::optional<LogColor> foregroundColor, std::optional<LogColor> backgroundColor,
                          std::int32_t flag, std::int32_t context, TTYColorSupport colorSupport);

    std::int32_t mask;
    std::int32_t context;
    unsigned fg_r = 0, fg_g = 0, fg_b = 0;
    unsigned bg_r = 0, bg_g = 0, bg_b = 0;
    // The chosen colour-table entries and their code suffixes ("31m", "38;5;124m").
    std::size_t fgCodeIndex = 0;
    std::optional<std::string> fgCodeRaw;
    std::size_t bgCodeIndex = 0;
    std::optional<std::string> bgCodeRaw;
    // Ready to write: before the line and after it.
    std::string fgCode;
    std::string bgCode;
    std::string resetCode;

    std::string description() const;
};
