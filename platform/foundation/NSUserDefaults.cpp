#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/JSONElementReader.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"

namespace {

std::string fileName() {
    const Value name = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleName");
    if (name.isString() && !name.asString().empty() && name.asString().find('/') == std::string::npos)
        return name.asString() + ".json";
    return "UserDefaults.json";
}

// "20240305-143025": when a corrupt file was put aside.
std::string stamp() {
    const std::time_t seconds = std::time_t(Clock::now().secondsSince1970);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Reads the file whole, except that a number beyond a double's range (which no setting can hold)
// leaves out the setting it is in instead of the whole file; those settings are listed.
class SettingsReader final : public JSONElementReader {
public:
    std::vector<std::string> unheld;

    bool readsElementsOf(Path) override { return false; }
    void readElement(Path, Value) override {}
    bool leavesOutNumbersOutOfRange() const override { return true; }
    void numberLeftOut(Path at, std::string_view) override {
        // Outside a dictionary's entry the file is no settings dictionary, and is put aside.
        if (at.empty() || at[0].isIndex) return;
        if (std::find(unheld.begin(), unheld.end(), at[0].key) == unheld.end()) unheld.emplace_back(at[0].key);
    }
};

}  // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    // Never destroyed: threads still running at exit may use it. Pending changes are written
    // by the exit handler instead.
    static NSUserDefaults* shared = [] {
        auto* defaults = new NSUserDefaults();
        std::atexit([] { standardUserDefaults().synchronize(); });
        return defaults;
    }();
    return *shared;
}

void NSUserDefaults::resetStandardUserDefaults() {
    NSUserDefaults& defaults = standardUserDefaults();
    std::lock_guard lock(defaults.mutex_);
    defaults.resetLocked();
}

void NSUserDefaults::resetLocked() {
    if (loaded_ && dirty_) writeLocked();
    registration_.clear();
    persistent_.clear();
    loaded_ = false;
    dirty_ = false;
    readOnly_ = false;
    setAsidePath_.reset();
    droppedKeys_.clear();
}

void NSUserDefaults::ensureLoaded() const {
    const std::uint64_t generation = homeDirectoryGeneration();
    if (loaded_ && generation == loadedGeneration_) return;
    // The home moved: what is pending belongs to the old home's file.
    if (loaded_ && dirty_) writeLocked();
    loadedGeneration_ = generation;
    load();
}

void NSUserDefaults::load() const {
    loaded_ = true;
    dirty_ = false;
    readOnly_ = false;
    readOnlyReason_ = NSError();
    setAsidePath_.reset();
    droppedKeys_.clear();
    persistent_.clear();
    path_ = directoryPath(NSLibraryDirectory) + "/Preferences/" + fileName();

    NSError error;
    const auto bytes = NSFileManager::defaultManager().contentsAtPath(path_, &error);
    if (!bytes) {
        if (error.code() == NSFileReadNoSuchFileError) return;
        logLine("NSUserDefaults: cannot read " + path_ + " (" + error.localizedDescription() +
                "); settings will not be saved");
        readOnly_ = true;
        readOnlyReason_ = error;
        return;
    }
    SettingsReader reader;
    const Value parsed = reader.read(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (parsed.isDictionary()) {
        persistent_ = parsed.asDictionary();
        // A value left out of a setting's dictionary or list leaves the rest of it wrong: the
        // setting goes whole, and the next write leaves it out of the file, so it is told once.
        for (const std::string& key : reader.unheld) {
            persistent_.remove(key);
            logLine("NSUserDefaults: \"" + key + "\" in " + path_ + " holds a number out of range; it was left out");
        }
        droppedKeys_ = std::move(reader.unheld);
        dirty_ = !droppedKeys_.empty();
        return;
    }
    // A damaged file is kept for a person to look at, never written over: it moves aside
    // under a new name and the settings start empty.
    std::string aside = path_ + ".corrupt-" + stamp();
    for (int n = 2; NSFileManager::defaultManager().fileExistsAtPath(aside); ++n)
        aside = path_ + ".corrupt-" + stamp() + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        logLine("NSUserDefaults: " + path_ + " is not a valid settings file; kept as " + aside);
        setAsidePath_ = aside;
    } else {
        const int reason = errno;
        logLine("NSUserDefaults: " + path_ +
                " is not a valid settings file and cannot be moved aside; settings will not be saved");
        readOnly_ = true;
        readOnlyReason_ = NSError(NSPOSIXErrorDomain, reason, Dictionary{{NSFilePathErrorKey, Value(path_)}});
    }
}

bool NSUserDefaults::writeLocked(NSError* failure) const {
    if (readOnly_) {
        if (failure) *failure = readOnlyReason_;
        return false;
    }
    const auto text = Value(persistent_).toJSON(true);
    if (!text) return false;  // setObject lets nothing in that JSON cannot hold
    const std::string folder = path_.substr(0, path_.rfind('/'));
    NSFileManager& files = NSFileManager::defaultManager();
    NSError error;
    if (!files.createDirectoryAtPath(folder, true, &error) ||
        !files.createFileAtPath(path_, Bytes(text->begin(), text->end()), 0600, &error)) {
        logLine("NSUserDefaults: cannot write " + path_ + " (" + error.localizedDescription() + ")");
        if (failure) *failure = error;
        return false;
    }
    dirty_ = false;
    return true;
}

void NSUserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) registration_.set(key, value);
}

Value NSUserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (const Value* stored = persistent_.find(key)) return *stored;
    if (const Value* registered = registration_.find(key)) return *registered;
    return Value();
}

std::optional<std::string> NSUserDefaults::stringForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isString() || value.isNumber()) return value.stringValue();
    return std::nullopt;
}

std::optional<Array> NSUserDefaults::arrayForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isArray()) return value.asArray();
    return std::nullopt;
}

std::optional<Dictionary> NSUserDefaults::dictionaryForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isDictionary()) return value.asDictionary();
    return std::nullopt;
}

bool NSUserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }

std::int64_t NSUserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).intValue(); }

double NSUserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }

bool NSUserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.isNil()) {
        removeObjectForKey(key);
        return true;
    }
    std::string problem;
    const auto text = value.toJSON(false, &problem);
    if (!text) {
        logLine("NSUserDefaults: refused to store \"" + std::string(key) + "\": " + problem);
        return false;
    }
    std::lock_guard lock(mutex_);
    ensureLoaded();
    // What the file already holds is not written again: each start stores the version anew, and
    // a write (with its syncs to the disk) is a good part of a start.
    if (const Value* stored = persistent_.find(key); stored && stored->toJSON(false) == text) return true;
    persistent_.set(std::string(key), value);
    dirty_ = true;
    return true;
}

void NSUserDefaults::setBool(bool value, std::string_view key) { setObject(Value(value), key); }

void NSUserDefaults::setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }

void NSUserDefaults::setDouble(double value, std::string_view key) { setObject(Value(value), key); }

void NSUserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (persistent_.remove(key)) dirty_ = true;
}

bool NSUserDefaults::synchronize(NSError* error) {
    std::lock_guard lock(mutex_);
    if (!loaded_ || !dirty_) {
        if (readOnly_ && error) *error = readOnlyReason_;
        return !readOnly_;
    }
    // Pending changes belong to the file they were loaded from, even if the home moved since.
    return writeLocked(error);
}

std::optional<std::string> NSUserDefaults::takeSetAsidePath() {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return std::exchange(setAsidePath_, std::nullopt);
}

std::vector<std::string> NSUserDefaults::takeDroppedKeys() {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return std::exchange(droppedKeys_, {});
}

Dictionary NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    Dictionary merged = registration_;
    for (const auto& [key, value] : persistent_) merged.set(key, value);
    return merged;
}

std::string NSUserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return path_;
}
