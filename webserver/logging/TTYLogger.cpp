/*
 * Writes log messages to a file descriptor, with optional colour codes around each line and a
 * time, process and thread prefix on text that no formatter has changed. Colour profiles are kept
 * in two lists, one matched by message tag and one by flag bits and context; the setters edit them
 * through the setting-change helpers, and logMessage looks a profile up for each message. A wanted
 * colour is mapped to the nearest entry of a table chosen by the terminal's colour support. The
 * line is gathered from separate pieces and handed over in one writev call.
 */
#include "webserver/logging/TTYLogger.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/uio.h>
#include <unistd.h>

#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSCalendar.h"
#include "webserver/logging/Log.h"

namespace {

// The calendar parts the timestamp prints; milliseconds are taken from the fraction of the second
// instead.
constexpr unsigned yearToSecond = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                  NSCalendarUnitMinute | NSCalendarUnitSecond;

// The casts matter because std::tolower is undefined for negative values, which a plain char may
// hold.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// One colour with each part from 0 to 255, the form in which the tables below are written.
struct Components {
    int red, green, blue;
};

// The basic ANSI colours, as a terminal shows them.
constexpr Components basicColors[16] = {
    {0, 0, 0},       {194, 54, 33},   {37, 188, 36},   {173, 173, 39},  {73, 46, 225},   {211, 56, 211},
    {51, 187, 200},  {203, 204, 205}, {129, 131, 131}, {252, 57, 31},   {49, 231, 34},   {234, 236, 35},
    {88, 51, 255},   {249, 53, 248},  {20, 240, 240},  {233, 235, 235},
};

// Colours 16 to 255 as a terminal shows them, measured: the 6x6x6 cube (blue fastest), then
// 24 greys.
constexpr Components extendedColors[240] = {
    {47, 49, 49}, {50, 52, 95}, {59, 52, 140}, {69, 52, 180}, {78, 52, 220}, {88, 51, 255},  // 16-21
    {40, 118, 25}, {50, 118, 95}, {59, 118, 140}, {69, 118, 180}, {78, 118, 220}, {88, 118, 255},  // 22-27
    {40, 155, 25}, {50, 155, 95}, {59, 155, 140}, {69, 155, 180}, {78, 155, 220}, {88, 155, 255},  // 28-33
    {40, 190, 25}, {50, 190, 95}, {59, 190, 140}, {69, 190, 180}, {78, 190, 220}, {88, 190, 255},  // 34-39
    {40, 225, 25}, {50, 225, 95}, {59, 225, 140}, {69, 225, 180}, {78, 225, 220}, {88, 225, 255},  // 40-45
    {27, 254, 30}, {50, 254, 95}, {59, 254, 140}, {69, 254, 180}, {78, 254, 220}, {88, 254, 255},  // 46-51
    {110, 52, 25}, {120, 52, 95}, {129, 52, 140}, {139, 52, 180}, {148, 52, 220}, {158, 52, 255},  // 52-57
    {110, 118, 25}, {120, 118, 95}, {129, 118, 140}, {139, 118, 180}, {148, 118, 220}, {158, 118, 255},  // 58-63
    {110, 155, 25}, {120, 155, 95}, {129, 155, 140}, {139, 155, 180}, {148, 155, 220}, {158, 155, 255},  // 64-69
    {110, 190, 25}, {120, 190, 95}, {129, 190, 140}, {139, 190, 180}, {148, 190, 220}, {158, 190, 255},  // 70-75
    {110, 225, 25}, {120, 225, 95}, {129, 225, 140}, {139, 225, 180}, {148, 225, 220}, {158, 225, 255},  // 76-81
    {110, 254, 25}, {120, 254, 95}, {129, 254, 140}, {139, 254, 180}, {148, 254, 220}, {158, 254, 255},  // 82-87
    {150, 52, 25}, {160, 52, 95}, {169, 52, 140}, {179, 52, 180}, {188, 52, 220}, {198, 52, 255},  // 88-93
    {150, 118, 25}, {160, 118, 95}, {169, 118, 140}, {179, 118, 180}, {188, 118, 220}, {198, 118, 255},  // 94-99
    {150, 155, 25}, {160, 155, 95}, {169, 155, 140}, {179, 155, 180}, {188, 155, 220}, {198, 155, 255},  // 100-105
    {150, 190, 25}, {160, 190, 95}, {169, 190, 140}, {179, 190, 180}, {188, 190, 220}, {198, 190, 255},  // 106-111
    {150, 225, 25}, {160, 225, 95}, {169, 225, 140}, {179, 225, 180}, {188, 225, 220}, {198, 225, 255},  // 112-117
    {150, 254, 25}, {160, 254, 95}, {169, 254, 140}, {179, 254, 180}, {188, 254, 220}, {198, 254, 255},  // 118-123
    {205, 52, 25}, {205, 52, 95}, {205, 52, 140}, {205, 52, 180}, {205, 52, 220}, {205, 52, 255},  // 124-129
    {205, 118, 25}, {205, 118, 95}, {205, 118, 140}, {205, 118, 180}, {205, 118, 220}, {205, 118, 255},  // 130-135
    {205, 155, 25}, {205, 155, 95}, {205, 155, 140}, {205, 155, 180}, {205, 155, 220}, {205, 155, 255},  // 136-141
    {205, 190, 25}, {205, 190, 95}, {205, 190, 140}, {205, 190, 180}, {205, 190, 220}, {205, 190, 255},  // 142-147
    {205, 225, 25}, {205, 225, 95}, {205, 225, 140}, {205, 225, 180}, {205, 225, 220}, {205, 225, 255},  // 148-153
    {205, 254, 25}, {205, 254, 95}, {205, 254, 140}, {205, 254, 180}, {205, 254, 220}, {205, 254, 255},  // 154-159
    {238, 52, 25}, {238, 52, 95}, {238, 52, 140}, {238, 52, 180}, {238, 52, 220}, {238, 52, 255},  // 160-165
    {238, 118, 25}, {238, 118, 95}, {238, 118, 140}, {238, 118, 180}, {238, 118, 220}, {238, 118, 255},  // 166-171
    {238, 155, 25}, {238, 155, 95}, {238, 155, 140}, {238, 155, 180}, {238, 155, 220}, {238, 155, 255},  // 172-177
    {238, 190, 25}, {238, 190, 95}, {238, 190, 140}, {238, 190, 180}, {238, 190, 220}, {238, 190, 255},  // 178-183
    {238, 225, 25}, {238, 225, 95}, {238, 225, 140}, {238, 225, 180}, {238, 225, 220}, {238, 225, 255},  // 184-189
    {238, 254, 25}, {238, 254, 95}, {238, 254, 140}, {238, 254, 180}, {238, 254, 220}, {238, 254, 255},  // 190-195
    {255, 61, 30}, {255, 52, 95}, {255, 52, 140}, {255, 52, 180}, {255, 52, 220}, {255, 59, 255},  // 196-201
    {255, 118, 25}, {255, 118, 95}, {255, 118, 140}, {255, 118, 180}, {255, 118, 220}, {255, 118, 255},  // 202-207
    {255, 155, 25}, {255, 155, 95}, {255, 155, 140}, {255, 155, 180}, {255, 155, 220}, {255, 155, 255},  // 208-213
    {255, 190, 25}, {255, 190, 95}, {255, 190, 140}, {255, 190, 180}, {255, 190, 220}, {255, 190, 255},  // 214-219
    {255, 225, 25}, {255, 225, 95}, {255, 225, 140}, {255, 225, 180}, {255, 225, 220}, {255, 225, 255},  // 220-225
    {251, 252, 15}, {255, 254, 95}, {255, 254, 140}, {255, 254, 180}, {255, 254, 220}, {254, 255, 255},  // 226-231
    {52, 53, 53}, {60, 61, 61}, {68, 69, 69}, {77, 78, 78}, {85, 86, 86}, {93, 94, 94},  // 232-237
    {102, 103, 103}, {110, 111, 111}, {118, 119, 119}, {126, 127, 127}, {134, 135, 135}, {143, 144, 144},  // 238-243
    {151, 152, 153}, {159, 160, 160}, {167, 168, 168}, {175, 176, 176}, {183, 184, 184}, {191, 192, 192},  // 244-249
    {200, 201, 201}, {208, 209, 209}, {216, 217, 217}, {224, 225, 225}, {232, 233, 233}, {240, 242, 242},  // 250-255
};

// Builds the 16-colour table, where an entry's index is its colour number. Entries 8 to 15 reuse
// the codes of 0 to 7 with bold in front: index 1 gives "31m" and "41m", index 9 gives "1;31m" and
// "1;41m". The codes hold no escape prefix.
std::vector<TTYLogger::TableColor> makeTable16() {
    std::vector<TTYLogger::TableColor> table;
    for (int i = 0; i < 16; ++i) {
        const char* bold = i < 8 ? "" : "1;";
        const Components& c = basicColors[i];
        table.push_back({std::string(bold) + std::to_string(30 + i % 8) + "m",
                         std::string(bold) + std::to_string(40 + i % 8) + "m",
                         LogColor::fromComponents(c.red, c.green, c.blue)});
    }
    return table;
}

// Builds the 256-colour table from colour 16 upwards, so an index is 16 less than the colour
// number: index 0 gives "38;5;16m" for text and "48;5;16m" for background. The first 16 colours
// are left out and cannot be chosen from this table.
std::vector<TTYLogger::TableColor> makeTable256() {
    std::vector<TTYLogger::TableColor> table;
    for (int k = 0; k < 240; ++k) {
        const std::string number = std::to_string(k + 16);
        const Components& c = extendedColors[k];
        table.push_back({"38;5;" + number + "m", "48;5;" + number + "m", LogColor::fromComponents(c.red, c.green, c.blue)});
    }
    return table;
}

// Copies the name on the first call; later calls return the same string.
const std::string& processName() {
    static const std::string name = program_invocation_short_name;
    return name;
}

}  // namespace

// The pointer is allocated once and not freed, so the logger can still be used while static
// objects are being destroyed at exit. The environment is read on the first call, and later
// changes to it have no effect on this logger.
const TTYLoggerPtr& TTYLogger::sharedInstance() {
    static const TTYLoggerPtr* shared = new TTYLoggerPtr(std::make_shared<TTYLogger>(
        colorSupportForEnvironment(std::getenv("TERM"), std::getenv("ConsoleColors")), STDERR_FILENO));
    return *shared;
}

// The name and process id are turned into text once here, because every line with a prefix needs
// them.
TTYLogger::TTYLogger(TTYColorSupport colorSupport, int fileDescriptor)
    : colorSupport_(colorSupport),
      fileDescriptor_(fileDescriptor),
      calendarUnitFlags_(yearToSecond),
      appName_(processName()),
      processID_(std::to_string(getpid())) {
    // Room for eight entries avoids early reallocation; it is not a limit.
    colorProfilesArray_.reserve(8);
    colorProfilesDict_.reserve(8);
}

// Works out the colour support from two environment values, either of which may be null.
// consoleColors counts when term is missing, and must then be exactly "YES". Otherwise term
// decides, in any letter case: "xterm-256color" gives 256 colours, "xterm-color" gives 16, and
// "xterm" gives none. A "256" without "color" also gives none.
TTYColorSupport TTYLogger::colorSupportForEnvironment(const char* term, const char* consoleColors) {
    if (!term) return consoleColors && std::string_view(consoleColors) == "YES" ? TTYColorSupport::ConsoleColors
                                                                             : TTYColorSupport::None;
    if (!containsIgnoringCase(term, "color")) return TTYColorSupport::None;
    return containsIgnoringCase(term, "256") ? TTYColorSupport::Colors256 : TTYColorSupport::Colors16;
}

// All the tables are built on the first call and live until exit, so the returned reference may be
// kept. Support kinds other than 16 and 256 colours get an empty table.
const std::vector<TTYLogger::TableColor>& TTYLogger::colorTable(TTYColorSupport colorSupport) {
    static const std::vector<TableColor> none;
    static const std::vector<TableColor> table16 = makeTable16();
    static const std::vector<TableColor> table256 = makeTable256();
    switch (colorSupport) {
        case TTYColorSupport::Colors16: return table16;
        case TTYColorSupport::Colors256: return table256;
        default: return none;
    }
}

// Finds the table entry with the smallest straight-line distance to the colour over red, green and
// blue. With an empty table, or when no entry is nearer than the starting 100, the result is 0, so
// a caller must know that the table has entries before using it as an index.
std::size_t TTYLogger::codeIndexForColor(const LogColor& color, TTYColorSupport colorSupport) {
    const std::vector<TableColor>& table = colorTable(colorSupport);
    double nearest = 100;
    std::size_t best = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const LogColor& entry = table[i].color;
        const double distance = std::sqrt(std::pow(color.red - entry.red, 2) + std::pow(color.green - entry.green, 2) +
                                          std::pow(color.blue - entry.blue, 2));
        // Only a strictly nearer entry wins: of equals the first stays.
        if (distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

bool TTYLogger::colorsEnabled() {
    return readSetting([this] { return colorsEnabled_; });
}

// The default profiles are loaded by any call that finds no flag profiles, even one that turns
// colours off. Flag profiles set beforehand are kept and suppress the defaults; tag profiles do
// not.
void TTYLogger::setColorsEnabled(bool colorsEnabled) {
    changeSetting([this, colorsEnabled] {
        colorsEnabled_ = colorsEnabled;
        if (colorProfilesArray_.empty()) loadDefaultProfiles();
    });
}

// Colours errors red and warnings orange, for context 0. Other flags and contexts stay uncoloured
// until a profile is set for them.
void TTYLogger::loadDefaultProfiles() {
    colorProfilesArray_.push_back(std::make_shared<TTYLoggerColorProfile>(LogColor::fromComponents(214, 57, 30),
                                                                          std::nullopt, LogFlagError, 0, colorSupport_));
    colorProfilesArray_.push_back(std::make_shared<TTYLoggerColorProfile>(
        LogColor::fromComponents(204, 121, 32), std::nullopt, LogFlagWarning, 0, colorSupport_));
}

// A profile with the same mask and context is replaced where it stands; otherwise the new one goes
// last. The position counts, because lookup takes the first match: a profile for errors and
// warnings together, added after one for errors alone, colours just the warnings. The arguments
// are captured by value, so the change does not depend on the caller's variables.
void TTYLogger::setForegroundColor(std::optional<LogColor> foregroundColor, std::optional<LogColor> backgroundColor,
                                   std::int32_t forFlag, std::int32_t context) {
    changeSettingReentrant([this, foregroundColor, backgroundColor, forFlag, context] {
        auto profile =
            std::make_shared<TTYLoggerColorProfile>(foregroundColor, backgroundColor, forFlag, context, colorSupport_);
        auto same = std::find_if(colorProfilesArray_.begin(), colorProfilesArray_.end(), [&](const ProfilePtr& p) {
            return p->mask == forFlag && p->context == context;
        });
        if (same != colorProfilesArray_.end())
            *same = std::move(profile);
        else
            colorProfilesArray_.push_back(std::move(profile));
    });
}

// Tag profiles are found by comparing tags, so the mask and context of 0 given to the profile play
// no part. A nil tag is rejected because lookup skips the tag list for messages without one.
void TTYLogger::setForegroundColor(std::optional<LogColor> foregroundColor, std::optional<LogColor> backgroundColor,
                                   const Value& forTag) {
    NSAssert(!forTag.isNil(), "Invalid tag");
    changeSettingReentrant([this, foregroundColor, backgroundColor, forTag] {
        auto profile = std::make_shared<TTYLoggerColorProfile>(foregroundColor, backgroundColor, 0, 0, colorSupport_);
        auto same = std::find_if(colorProfilesDict_.begin(), colorProfilesDict_.end(),
                                 [&](const auto& entry) { return entry.first == forTag; });
        if (same != colorProfilesDict_.end())
            same->second = std::move(profile);
        else
            colorProfilesDict_.emplace_back(forTag, std::move(profile));
    });
}

// Removes the profile whose mask and context are both equal to those given; one that merely
// includes the flag among others stays. Erasing a single entry is enough, since setting a colour
// replaces an equal pair instead of adding a second.
void TTYLogger::clearColorsForFlag(std::int32_t flag, std::int32_t context) {
    changeSettingReentrant([this, flag, context] {
        auto same = std::find_if(colorProfilesArray_.begin(), colorProfilesArray_.end(),
                                 [&](const ProfilePtr& p) { return p->mask == flag && p->context == context; });
        if (same != colorProfilesArray_.end()) colorProfilesArray_.erase(same);
    });
}

// A tag without a profile is ignored.
void TTYLogger::clearColorsForTag(const Value& tag) {
    NSAssert(!tag.isNil(), "Invalid tag");
    changeSettingReentrant([this, tag] {
        std::erase_if(colorProfilesDict_, [&](const auto& entry) { return entry.first == tag; });
    });
}

// Leaves the enabled state and the tag profiles alone. With the list empty, the next
// setColorsEnabled call brings the defaults back.
void TTYLogger::clearColorsForAllFlags() {
    changeSettingReentrant([this] { colorProfilesArray_.clear(); });
}

void TTYLogger::clearColorsForAllTags() {
    changeSettingReentrant([this] { colorProfilesDict_.clear(); });
}

void TTYLogger::clearAllColors() {
    // Both lists are emptied within one setting change rather than in two separate ones.
    changeSettingReentrant([this] {
        colorProfilesArray_.clear();
        colorProfilesDict_.clear();
    });
}

// A tag profile wins over the flag profiles, whatever the message's flag and context. A tag with
// no profile of its own falls through to them, where one shared flag bit and an equal context are
// enough. Null means the line gets no colour codes.
TTYLogger::ProfilePtr TTYLogger::profileForMessage(const LogMessage& message) const {
    if (!colorsEnabled_) return nullptr;
    if (!message.tag.isNil()) {
        for (const auto& [tag, profile] : colorProfilesDict_)
            if (tag == message.tag) return profile;
    }
    for (const ProfilePtr& profile : colorProfilesArray_)
        if ((profile->mask & message.logFlag) != 0 && profile->context == message.logContext) return profile;
    return nullptr;
}

void TTYLogger::logMessage(const LogMessagePtr& message) {
    std::optional<std::string> formatted;
    if (formatter_) {
        formatted = formatter_->formatLogMessage(*message);
        // Nullopt from the formatter drops the message before anything is written.
        if (!formatted) return;
    }
    const std::string& text = formatted ? *formatted : message->logMsg;
    // A formatter that hands the text back unchanged still gets the time and ids in front.
    const bool preformatted = formatted && *formatted != message->logMsg;

    static const std::string noCode;
    // This local pointer keeps the profile, and so the code strings referred to below, alive until
    // the line is written.
    const ProfilePtr profile = profileForMessage(*message);
    const std::string& foreground = profile ? profile->fgCode : noCode;
    const std::string& background = profile ? profile->bgCode : noCode;
    const std::string& reset = profile ? profile->resetCode : noCode;

    // Sized for the longest line: two colour codes, eight prefix pieces, the text, a newline and
    // the reset code make 13. Nothing checks the bound, so a further piece needs a larger array.
    iovec pieces[13];
    int count = 0;
    // Records just the address and length, so the bytes must stay in place until writev. Empty
    // pieces take no slot. The cast is needed because iovec has no const form, though writev only
    // reads.
    auto add = [&](const char* bytes, std::size_t length) {
        if (length > 0) pieces[count++] = iovec{const_cast<char*>(bytes), length};
    };
    auto addString = [&](const std::string& piece) { add(piece.data(), piece.size()); };

    // Both buffers are declared outside the block that fills them because the pieces still point
    // into them when the line is written.
    char timestamp[64];
    char threadID[16];
    addString(foreground);
    addString(background);
    if (!preformatted) {
        const double seconds = message->timestamp.secondsSince1970;
        const double wholeSeconds = std::floor(seconds);
        // Splitting a date by the calendar costs far more than writing the line: done once a
        // second. The calendar is taken afresh each time, so a new time zone shows from the
        // next second on.
        if (wholeSeconds != cachedSecond_) {
            const NSDateComponents parts =
                NSCalendar::currentCalendar().components(calendarUnitFlags_, Date{wholeSeconds});
            const int length = std::snprintf(cachedDateAndTime_, sizeof cachedDateAndTime_,
                                             "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", parts.year, parts.month, parts.day,
                                             parts.hour, parts.minute, parts.second);
            // Text that failed to format or did not fit is replaced by an empty string, which is
            // then cached for that second like any other.
            if (length < 0 || std::size_t(length) >= sizeof cachedDateAndTime_) cachedDateAndTime_[0] = '\0';
            cachedSecond_ = wholeSeconds;
        }
        // Cuts off rather than rounds: 1700000000.25 gives 250. Because the whole second comes
        // from floor, the result stays within 0 to 999 even for times before 1970.
        const int milliseconds = int((seconds - wholeSeconds) * 1000);
        const int timestampLength =
            std::snprintf(timestamp, sizeof timestamp, "%s:%03d", cachedDateAndTime_, milliseconds);
        const int threadIDLength = std::snprintf(threadID, sizeof threadID, "%x", message->machThreadID);
        // snprintf returns the length it wanted to write, or a negative number on failure. The
        // clamp keeps the piece inside the buffer, at most 63 bytes here, and leaves out the
        // closing zero.
        add(timestamp, std::size_t(std::clamp(timestampLength, 0, int(sizeof timestamp) - 1)));
        add(" ", 1);
        addString(appName_);
        add("[", 1);
        addString(processID_);
        add(":", 1);
        add(threadID, std::size_t(std::clamp(threadIDLength, 0, int(sizeof threadID) - 1)));
        add("] ", 2);
    }
    addString(text);
    // Ends the line exactly once when the text already has its newline. The empty test must come
    // first, since back() is undefined on an empty string.
    if (text.empty() || text.back() != '\n') add("\n", 1);
    // The reset code follows the newline, so colours do not carry over into the next line. The
    // write below is repeated when a signal interrupts it; any other error gives the line up.
    addString(reset);

    // Errors on the console have nowhere to be reported.
    while (writev(fileDescriptor_, pieces, count) < 0 && errno == EINTR) {
    }
}
