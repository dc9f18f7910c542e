#pragma once

// Base of loggers that keep messages in a database. It stores nothing itself: a subclass
// records each message in a pending set (db_log) and later writes the set (db_save) and deletes
// old entries (db_delete). The base decides when: it saves once saveThreshold messages are
// pending or saveInterval seconds after the first of them, and deletes entries older than
// maxAge every deleteInterval seconds. Pending messages are also saved at flush and when the
// logger is removed.
//
// Everything, the subclass's db_ calls and the timers' handlers included, runs on the logger's
// own queue, so the db_ calls never overlap.

#include <cstdint>
#include <optional>

#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/Value.h"
#include "webserver/logging/AbstractLogger.h"

class AbstractDatabaseLogger : public AbstractLogger {
public:
    ~AbstractDatabaseLogger() override;

    // Default 500; 0 turns saving by count off.
    std::uint64_t saveThreshold();
    void setSaveThreshold(std::uint64_t saveThreshold);
    // Seconds; default 60; 0 or less turns saving by time off.
    double saveInterval();
    void setSaveInterval(double saveInterval);
    // Seconds; default 7 days; 0 or less turns deleting off.
    double maxAge();
    void setMaxAge(double maxAge);
    // Seconds; default 5 minutes; 0 or less turns the periodic deleting off.
    double deleteInterval();
    void setDeleteInterval(double deleteInterval);
    // When set, a save also deletes old entries, in one db_saveAndDelete call.
    bool deleteOnEverySave();
    void setDeleteOnEverySave(bool deleteOnEverySave);

    // Now when called on the logger's queue, else as soon as the queue gets to it.
    void savePendingLogEntries();
    void deleteOldLogEntries();

    void logMessage(const LogMessagePtr& message) override;
    void flush() override;
    void didAddLogger() override;
    void willRemoveLogger() override;

protected:
    // The subclass's storage; the base versions do nothing. db_log answers whether the
    // message was recorded.
    virtual bool db_log(const LogMessagePtr& message) { return false; }
    virtual void db_save() {}
    virtual void db_delete() {}
    virtual void db_saveAndDelete() {}

    // On the logger's queue only.
    void performSaveAndSuspendSaveTimer();
    void performDelete();
    void createSuspendedSaveTimer();
    void updateAndResumeSaveTimer();
    void destroySaveTimer();
    void createAndStartDeleteTimer();
    void updateDeleteTimer();
    void destroyDeleteTimer();

    // Owned by the logger's queue.
    std::uint64_t saveThreshold_ = 500;
    double saveInterval_ = 60;
    double maxAge_ = 7 * 24 * 60 * 60;
    double deleteInterval_ = 5 * 60;
    bool deleteOnEverySave_ = false;
    bool saveTimerSuspended_ = false;
    std::uint64_t unsavedCount_ = 0;
    std::optional<Date> unsavedTime_;  // when the first unsaved message was recorded
    DispatchSourcePtr saveTimer_;
    std::optional<Date> lastDeleteTime_;
    DispatchSourcePtr deleteTimer_;

private:
    bool thresholdReached() const { return saveThreshold_ != 0 && unsavedCount_ >= saveThreshold_; }
    template <class Method>
    void onQueue(Method method);
};
