#pragma once

// A time zone named by its identifier ("Europe/Berlin", "GMT", "UTC", "GMT+0200"). The zone
// rules come from ICU's data, so offsets follow daylight saving time on the date asked about.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class NSTimeZone {
public:
    // std::nullopt for a name the zone data does not know.
    static std::optional<NSTimeZone> timeZoneWithName(const std::string& name);
    // A fixed offset east of Greenwich, named as "GMT+0200" / "GMT-0530"; 0 gives "GMT".
    static NSTimeZone timeZoneForSecondsFromGMT(int seconds);
    static NSTimeZone GMT();

    // The zone the machine is set to (TZ, /etc/localtime).
    static NSTimeZone systemTimeZone();
    // The injected zone when one is set, else the system's. Formatters and calendars made
    // without a zone take this one.
    static NSTimeZone defaultTimeZone();
    static NSTimeZone localTimeZone() { return defaultTimeZone(); }
    // Tests pin it; std::nullopt returns to the system's.
    static void setDefaultTimeZone(std::optional<NSTimeZone> zone);

    // The region zone names ("Africa/Abidjan" ... "Pacific/Wallis"), sorted.
    static std::vector<std::string> knownTimeZoneNames();

    const std::string& name() const { return name_; }
    // Offset from GMT in seconds at the given moment (daylight saving time included).
    int secondsFromGMTForDate(Date date) const;
    int secondsFromGMT() const;
    bool isDaylightSavingTimeForDate(Date date) const;
    // The short name at that moment in the en_US_POSIX locale ("CET", "CEST", "GMT+2").
    std::string abbreviationForDate(Date date) const;

    // The zone as an object inside a Value (class name "NSTimeZone", described by its name),
    // for callers that hand values on as objects; and back (std::nullopt for anything else).
    Value objectValue() const;
    static std::optional<NSTimeZone> fromObjectValue(const Value& value);

    friend bool operator==(const NSTimeZone& a, const NSTimeZone& b) { return a.name_ == b.name_; }

private:
    explicit NSTimeZone(std::string name) : name_(std::move(name)) {}
    std::string name_;
};
