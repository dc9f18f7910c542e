#pragma once

// The user's settings: a persistent domain kept as a JSON file in the home's
// Library/Preferences (named after the bundle, "Stelvane.json"), over a registration domain of
// fallback values that lives only as long as the process. A read looks in the persistent
// domain, then in the registration domain.
//
// The file does not exist until a setter runs; it is written atomically (a temporary file in
// the same folder, flushed, renamed over the old one) by synchronize() and at normal exit, with
// mode 0600. JSON has no dates or bytes: a stored date comes back after a restart as its
// ISO 8601 text and bytes as base64 text.
//
// Safe to use from any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class NSUserDefaults {
public:
    static NSUserDefaults& standardUserDefaults();
    // Writes pending changes, then forgets both domains, so the next use starts as a new
    // process would: the file read again, nothing registered.
    static void resetStandardUserDefaults();

    // Adds the entries to the registration domain (a later registration of a key wins).
    void registerDefaults(const Dictionary& defaults);

    // Nil when neither domain has the key.
    Value objectForKey(std::string_view key) const;
    // A string, or a number's text; std::nullopt for anything else.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    // The platform's readings: "YES", "true", "1" and non-zero numbers are true; strings give
    // their leading number; anything missing gives false or 0.
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;

    // Stores the value in the persistent domain; Nil removes the key. A value JSON cannot
    // hold (an object without a JSON form, a non-finite number, invalid UTF-8) is refused:
    // the old value stays, a line goes to the error log and the answer is false.
    bool setObject(const Value& value, std::string_view key);
    void setBool(bool value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Writes the persistent domain when it changed since the last write. False when the
    // write failed (the changes stay pending) or the file could not be read at start and is
    // left alone; `error`, when given, then says why (the write's or the read's failure).
    bool synchronize(NSError* error = nullptr);

    // Where a settings file that did not parse was moved when it was read, once: the next call
    // answers std::nullopt, and so does any call after a read that moved nothing aside.
    std::optional<std::string> takeSetAsidePath();
    // The settings the file held that were left out when it was read, in the file's order: a
    // number in them lay beyond a double's range (1e400), which no setting can hold. The other
    // settings read as usual, and the next write leaves these out of the file. Said once: the
    // next call answers none.
    std::vector<std::string> takeDroppedKeys();

    // Both domains merged, persistent entries over registered ones.
    Dictionary dictionaryRepresentation() const;
    // The file the persistent domain lives in.
    std::string filePath() const;

private:
    NSUserDefaults() = default;
    // Reads the file when nothing is loaded yet or the home moved; called with mutex_ held.
    void ensureLoaded() const;
    void load() const;
    bool writeLocked(NSError* error = nullptr) const;
    void resetLocked();

    // Guards everything below: both domains, the change flag and the file, which is written
    // under it so that two flushes never cross.
    mutable std::mutex mutex_;
    Dictionary registration_;
    mutable Dictionary persistent_;
    mutable bool loaded_ = false;
    mutable std::uint64_t loadedGeneration_ = 0;
    mutable std::string path_;
    mutable bool dirty_ = false;
    // Set when the file exists but could not be read or moved aside: writing would destroy it.
    mutable bool readOnly_ = false;
    // Why the file is left alone, when readOnly_.
    mutable NSError readOnlyReason_;
    // The damaged file's new name, until someone takes it.
    mutable std::optional<std::string> setAsidePath_;
    // The settings left out of the file as read, until someone takes them.
    mutable std::vector<std::string> droppedKeys_;
};
