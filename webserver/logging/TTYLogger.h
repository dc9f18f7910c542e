#pragma once

// Writes each message as one line to standard error: the time, the process name and id and the
// thread id in front, "2024-05-01 12:00:00:250 stelvane[4242:1a03] text". Lines may be
// coloured by flag and context, or by tag, once colours are enabled and the terminal takes
// them: ANSI codes for a TERM that mentions "color" (16 colours, or 256 when it also mentions
// "256"), or 24-bit escapes when there is no TERM and ConsoleColors is "YES". A colour is
// written as the terminal's nearest one.
//
// Each line leaves in one gathered write, so lines of concurrent writers never interleave.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "webserver/logging/AbstractLogger.h"
#include "webserver/logging/LogColor.h"
#include "webserver/logging/TTYLoggerColorProfile.h"

class TTYLogger;
using TTYLoggerPtr = std::shared_ptr<TTYLogger>;

class TTYLogger : public AbstractLogger {
public:
    // The process's console logger: standard error, colours as the environment says at first use.
    static const TTYLoggerPtr& sharedInstance();
    // A console logger writing to another descriptor, for a terminal of the given kind.
    TTYLogger(TTYColorSupport colorSupport, int fileDescriptor);

    // From the values of TERM and ConsoleColors (null when unset).
    static TTYColorSupport colorSupportForEnvironment(const char* term, const char* consoleColors);

    // One entry of a terminal's colour table.
    struct TableColor {
        std::string foregroundCode;  // "31m", "38;5;124m"
        std::string backgroundCode;
        LogColor color;
    };
    // The 16 or 240 colours of an ANSI terminal; empty for the others.
    static const std::vector<TableColor>& colorTable(TTYColorSupport colorSupport);
    // The position of the nearest table colour (the first of equally near ones); 0 for an
    // empty table.
    static std::size_t codeIndexForColor(const LogColor& color, TTYColorSupport colorSupport);

    // Off at first. Enabling with no flag rules installs the default ones for context 0:
    // errors in (214, 57, 30), warnings in (204, 121, 32).
    bool colorsEnabled();
    void setColorsEnabled(bool colorsEnabled);

    // Adds the rule for exactly that flag mask and context, or replaces it. A rule applies to
    // a message whose flag shares a bit with the mask and whose context is equal.
    void setForegroundColor(std::optional<LogColor> foregroundColor, std::optional<LogColor> backgroundColor,
                            std::int32_t forFlag, std::int32_t context = 0);
    // A rule for messages with that tag; it goes before the flag rules. A nil tag raises
    // NSInternalInconsistencyException ("Invalid tag").
    void setForegroundColor(std::optional<LogColor> foregroundColor, std::optional<LogColor> backgroundColor,
                            const Value& forTag);
    void clearColorsForFlag(std::int32_t flag, std::int32_t context = 0);
    void clearColorsForTag(const Value& tag);
    void clearColorsForAllFlags();
    void clearColorsForAllTags();
    void clearAllColors();

    void logMessage(const LogMessagePtr& message) override;
    std::optional<std::string> loggerName() override { return "app.logging.ttyLogger"; }

private:
    using ProfilePtr = std::shared_ptr<const TTYLoggerColorProfile>;

    void loadDefaultProfiles();
    ProfilePtr profileForMessage(const LogMessage& message) const;

    const TTYColorSupport colorSupport_;
    const int fileDescriptor_;
    const unsigned calendarUnitFlags_;
    const std::string appName_;
    const std::string processID_;
    // Owned by the logger's queue.
    bool colorsEnabled_ = false;
    std::vector<ProfilePtr> colorProfilesArray_;
    std::vector<std::pair<Value, ProfilePtr>> colorProfilesDict_;
    // The date and time of the last whole second a line was stamped with.
    double cachedSecond_ = -1e300;
    char cachedDateAndTime_[48] = {};
};
