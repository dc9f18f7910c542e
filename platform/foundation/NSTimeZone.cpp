/*
 * Keeps a zone as nothing but its name and builds an ICU zone from it for each question about
 * offsets, daylight saving or abbreviation. Names enter through timeZoneWithName, which checks
 * them against ICU, or through the factories here that form or detect them. The one piece of
 * shared state is the injected default, held under a mutex; without it the host's zone is detected
 * on every request.
 */
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/ICUConversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/uenum.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"

namespace {

// Guards the injected default zone; read from any thread.
std::mutex defaultMutex;
std::optional<NSTimeZone> injectedZone;

// ICU hands ownership of the new zone to the caller. For a name it does not recognise it returns
// its unknown zone, not null, which is why timeZoneWithName compares with getUnknown().
std::unique_ptr<icu::TimeZone> icuZone(const std::string& name) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
}

// A zone carried by a Value.
class TimeZoneObject : public Object {
public:
    explicit TimeZoneObject(NSTimeZone zone) : zone(std::move(zone)) {}
    std::string className() const override { return "NSTimeZone"; }
    std::string description() const override { return zone.name(); }
    bool isEqual(const Object& other) const override {
        // The pointer form of dynamic_cast gives null for another class, so comparing with a
        // different kind of object is false and does not throw.
        auto* same = dynamic_cast<const TimeZoneObject*>(&other);
        return same && same->zone == zone;
    }
    NSTimeZone zone;
};

}  // namespace

// Each call wraps a copy in a new object, so two values of one zone match through isEqual, not by
// address.
Value NSTimeZone::objectValue() const { return Value(std::make_shared<TimeZoneObject>(*this)); }

std::optional<NSTimeZone> NSTimeZone::fromObjectValue(const Value& value) {
    auto zone = value.asObjectOf<TimeZoneObject>();
    if (!zone) return std::nullopt;
    return zone->zone;
}

std::optional<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const auto zone = icuZone(name);
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
    return NSTimeZone(name);
}

NSTimeZone NSTimeZone::timeZoneForSecondsFromGMT(int seconds) {
    if (seconds == 0) return GMT();
    // Whole minutes only, within the range any zone uses.
    seconds = std::clamp(seconds, -18 * 3600, 18 * 3600);
    // The sign is dropped before dividing and goes back in only as the character: -19800 gives 330
    // minutes, hence "GMT-0530". Left-over seconds are cut off, so 20000 gives 333 minutes and
    // "GMT+0533".
    const int minutes = std::abs(seconds) / 60;
    char name[16];
    std::snprintf(name, sizeof name, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return NSTimeZone(name);
}

NSTimeZone NSTimeZone::GMT() { return NSTimeZone("GMT"); }

NSTimeZone NSTimeZone::systemTimeZone() {
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (!host || *host == icu::TimeZone::getUnknown()) return GMT();
    host->getID(id);
    return NSTimeZone(utf8(id));
}

NSTimeZone NSTimeZone::defaultTimeZone() {
    {
        // The inner block releases the lock before the host's zone is detected, which needs no
        // shared state.
        std::lock_guard lock(defaultMutex);
        if (injectedZone) return *injectedZone;
    }
    return systemTimeZone();
}

void NSTimeZone::setDefaultTimeZone(std::optional<NSTimeZone> zone) {
    std::lock_guard lock(defaultMutex);
    injectedZone = std::move(zone);
}

std::vector<std::string> NSTimeZone::knownTimeZoneNames() {
    std::vector<std::string> names;
    // The zone list of the system's time zone data uses the names people know
    // ("America/Argentina/Buenos_Aires"); ICU's own canonical names differ for some.
    std::ifstream table("/usr/share/zoneinfo/zone.tab");
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string country, coordinates, name;
        // The columns are country code, coordinates and name; any remark after them is left
        // unread. Names ICU does not know are skipped, so what is listed from the table can be
        // passed to timeZoneWithName.
        if (fields >> country >> coordinates >> name && timeZoneWithName(name)) names.push_back(name);
    }
    // Without a readable table, or with no usable row in it, ICU's canonical location zones stand
    // in. The two null arguments mean no filter by region or by offset.
    if (names.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* ids = ucal_openTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, &status);
        int32_t length = 0;
        while (U_SUCCESS(status)) {
            const char* id = uenum_next(ids, &length, &status);
            if (!id || U_FAILURE(status)) break;
            names.emplace_back(id, std::size_t(length));
        }
        uenum_close(ids);
    }
    // std::unique only removes neighbours that are equal, so the sort must come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int NSTimeZone::secondsFromGMTForDate(Date date) const {
    const auto zone = icuZone(name_);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false says the moment is in UTC, not local wall time. ICU answers in milliseconds, with
    // daylight saving apart from the base offset: Berlin in summer gives 3600000 and 3600000,
    // hence 7200 seconds.
    zone->getOffset(millis(date), false, raw, dst, status);
    return U_FAILURE(status) ? 0 : (raw + dst) / 1000;
}

int NSTimeZone::secondsFromGMT() const { return secondsFromGMTForDate(Clock::now()); }

bool NSTimeZone::isDaylightSavingTimeForDate(Date date) const {
    const auto zone = icuZone(name_);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(millis(date), false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

std::string NSTimeZone::abbreviationForDate(Date date) const {
    const auto zone = icuZone(name_);
    icu::UnicodeString text;
    // The daylight flag picks between the zone's two short names, so it has to be worked out for
    // the same date.
    zone->getDisplayName(isDaylightSavingTimeForDate(date), icu::TimeZone::SHORT, icu::Locale("en_US_POSIX"), text);
    return utf8(text);
}
