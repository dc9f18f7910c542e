/*
 * Batches log entries for a database and prunes old ones. logMessage counts what db_log accepts; a
 * save follows when the threshold is reached, when saveInterval_ has passed since the first
 * unsaved entry, or on request, flush or removal. Deletion has its own repeating timer. Both
 * timers fire on the logger's queue, and onQueue moves requests from elsewhere there, because the
 * counters and timer flags carry no lock of their own.
 */
#include "webserver/logging/AbstractDatabaseLogger.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"

namespace {

// Timers need no precision beyond the platform's finest.
constexpr double timerLeeway = 1e-9;

// A moment already past gives 0, so the timer fires at once instead of getting a negative delay.
double secondsFromNowUntil(double moment) { return std::max(0.0, moment - Clock::now().secondsSince1970); }

}  // namespace

// Takes down the timers without saving; waiting entries have to be written earlier, by flush or
// willRemoveLogger.
AbstractDatabaseLogger::~AbstractDatabaseLogger() {
    destroySaveTimer();
    destroyDeleteTimer();
}

std::uint64_t AbstractDatabaseLogger::saveThreshold() {
    return readSetting([this] { return saveThreshold_; });
}

void AbstractDatabaseLogger::setSaveThreshold(std::uint64_t saveThreshold) {
    changeSettingReentrant([this, saveThreshold] {
        if (saveThreshold == saveThreshold_) return;
        saveThreshold_ = saveThreshold;
        // Entries already waiting may meet a lowered threshold, so it is checked now and not at
        // the next message.
        if (thresholdReached()) performSaveAndSuspendSaveTimer();
    });
}

double AbstractDatabaseLogger::saveInterval() {
    return readSetting([this] { return saveInterval_; });
}

void AbstractDatabaseLogger::setSaveInterval(double saveInterval) {
    changeSettingReentrant([this, saveInterval] {
        // NaN is unequal even to itself, so the comparison alone would let it through to be
        // stored.
        if (std::isnan(saveInterval) || saveInterval == saveInterval_) return;
        saveInterval_ = saveInterval;
        if (saveInterval_ > 0) {
            // Does nothing if the timer exists; the next call then reschedules it, and starts it
            // only when entries are waiting.
            createSuspendedSaveTimer();
            updateAndResumeSaveTimer();
        } else {
            // Zero or less turns timed saving off; entries then wait for the threshold, a flush, a
            // request or removal.
            destroySaveTimer();
        }
    });
}

double AbstractDatabaseLogger::maxAge() {
    return readSetting([this] { return maxAge_; });
}

void AbstractDatabaseLogger::setMaxAge(double maxAge) {
    changeSettingReentrant([this, maxAge] {
        if (std::isnan(maxAge) || maxAge == maxAge_) return;
        const double oldMaxAge = maxAge_;
        maxAge_ = maxAge;
        if (oldMaxAge > 0 && maxAge <= 0) {
            destroyDeleteTimer();
            return;
        }
        // A shorter age (or a first one) deletes what is now too old at once; a longer one
        // only waits for the next round.
        if (maxAge > 0 && (oldMaxAge <= 0 || maxAge < oldMaxAge)) {
            // Deleting first renews lastDeleteTime_, so the timer set next waits a full interval.
            performDelete();
            if (deleteTimer_)
                updateDeleteTimer();
            else
                createAndStartDeleteTimer();
        }
    });
}

double AbstractDatabaseLogger::deleteInterval() {
    return readSetting([this] { return deleteInterval_; });
}

void AbstractDatabaseLogger::setDeleteInterval(double deleteInterval) {
    changeSettingReentrant([this, deleteInterval] {
        if (std::isnan(deleteInterval) || deleteInterval == deleteInterval_) return;
        deleteInterval_ = deleteInterval;
        if (deleteInterval_ > 0) {
            if (deleteTimer_)
                updateDeleteTimer();
            else
                createAndStartDeleteTimer();
        } else {
            destroyDeleteTimer();
        }
    });
}

bool AbstractDatabaseLogger::deleteOnEverySave() {
    return readSetting([this] { return deleteOnEverySave_; });
}

void AbstractDatabaseLogger::setDeleteOnEverySave(bool deleteOnEverySave) {
    changeSettingReentrant([this, deleteOnEverySave] { deleteOnEverySave_ = deleteOnEverySave; });
}

// On the logger's queue the method runs in place and is finished on return; from elsewhere it is
// queued, and the caller returns without waiting for it.
template <class Method>
void AbstractDatabaseLogger::onQueue(Method method) {
    if (isOnInternalLoggerQueue()) {
        (this->*method)();
        return;
    }
    // Straight to the logger's queue, holding the logger until the work is done.
    auto self = std::static_pointer_cast<AbstractDatabaseLogger>(shared_from_this());
    loggerQueue()->async([self, method] { ((*self).*method)(); });
}

void AbstractDatabaseLogger::savePendingLogEntries() { onQueue(&AbstractDatabaseLogger::performSaveAndSuspendSaveTimer); }

void AbstractDatabaseLogger::deleteOldLogEntries() { onQueue(&AbstractDatabaseLogger::performDelete); }

void AbstractDatabaseLogger::logMessage(const LogMessagePtr& message) {
    // An entry db_log did not take is not counted and starts no timer.
    if (!db_log(message)) return;
    ++unsavedCount_;
    if (thresholdReached()) {
        performSaveAndSuspendSaveTimer();
    } else if (unsavedCount_ == 1) {
        // Only the first entry of a batch sets the clock; later ones do not postpone the save.
        // With an interval of 60, entries at seconds 0 and 50 are both saved at about 60, unless
        // the threshold comes first.
        unsavedTime_ = Clock::now();
        updateAndResumeSaveTimer();
    }
}

// Runs in place, with no hop as in savePendingLogEntries, so it belongs on the logger's queue.
void AbstractDatabaseLogger::flush() { performSaveAndSuspendSaveTimer(); }

void AbstractDatabaseLogger::didAddLogger() {
    createSuspendedSaveTimer();
    createAndStartDeleteTimer();
}

void AbstractDatabaseLogger::willRemoveLogger() {
    // Saved before the timers go, as no timed save can follow.
    performSaveAndSuspendSaveTimer();
    destroySaveTimer();
    destroyDeleteTimer();
}

void AbstractDatabaseLogger::performSaveAndSuspendSaveTimer() {
    if (unsavedCount_ > 0) {
        if (deleteOnEverySave_)
            db_saveAndDelete();
        else
            db_save();
    }
    // Reset even when nothing was waiting, so the next entry counts as the first of a new batch.
    unsavedCount_ = 0;
    unsavedTime_.reset();
    // Dispatch counts suspensions, so a second suspend would need a second resume; the flag keeps
    // them paired.
    if (saveTimer_ && !saveTimerSuspended_) {
        saveTimer_->suspend();
        saveTimerSuspended_ = true;
    }
}

void AbstractDatabaseLogger::performDelete() {
    // An age of zero or less means entries do not expire, which also makes deleteOldLogEntries do
    // nothing.
    if (maxAge_ <= 0) return;
    db_delete();
    lastDeleteTime_ = Clock::now();
}

void AbstractDatabaseLogger::createSuspendedSaveTimer() {
    if (saveTimer_ || saveInterval_ <= 0) return;
    saveTimer_ = DispatchSource::timer(loggerQueue());
    // The logger owns the timer, so a strong pointer in its handler would form a cycle and keep
    // both alive.
    std::weak_ptr<AbstractLogger> weak = weak_from_this();
    saveTimer_->setEventHandler([weak] {
        if (auto self = std::static_pointer_cast<AbstractDatabaseLogger>(weak.lock()))
            self->performSaveAndSuspendSaveTimer();
    });
    saveTimerSuspended_ = true;  // sources start suspended
}

void AbstractDatabaseLogger::updateAndResumeSaveTimer() {
    if (!saveTimer_ || saveInterval_ <= 0 || !unsavedTime_) return;
    // Counted from the first unsaved entry: if it has waited 20 seconds, an interval of 30 fires
    // in 10, and an interval of 15 at once.
    saveTimer_->setTimer(secondsFromNowUntil(unsavedTime_->secondsSince1970 + saveInterval_), saveInterval_,
                         timerLeeway);
    if (saveTimerSuspended_) {
        saveTimer_->resume();
        saveTimerSuspended_ = false;
    }
}

void AbstractDatabaseLogger::destroySaveTimer() {
    if (!saveTimer_) return;
    // Cancelled before the resume below, so that the resume lets the cancellation finish without
    // triggering a save.
    saveTimer_->cancel();
    // A suspended source would never finish cancelling.
    if (saveTimerSuspended_) saveTimer_->resume();
    saveTimerSuspended_ = false;
    saveTimer_.reset();
}

void AbstractDatabaseLogger::createAndStartDeleteTimer() {
    // Needs both an interval and an age; whichever setter supplies the missing one calls here
    // again.
    if (deleteTimer_ || deleteInterval_ <= 0 || maxAge_ <= 0) return;
    deleteTimer_ = DispatchSource::timer(loggerQueue());
    std::weak_ptr<AbstractLogger> weak = weak_from_this();
    deleteTimer_->setEventHandler([weak] {
        if (auto self = std::static_pointer_cast<AbstractDatabaseLogger>(weak.lock())) self->performDelete();
    });
    updateDeleteTimer();
    deleteTimer_->resume();
}

void AbstractDatabaseLogger::updateDeleteTimer() {
    if (!deleteTimer_ || deleteInterval_ <= 0 || maxAge_ <= 0) return;
    // Counted from the last delete, if any: 100 seconds after it, an interval of 300 fires in 200
    // and one of 60 at once. With no delete so far, a full interval passes first.
    const double start = lastDeleteTime_ ? secondsFromNowUntil(lastDeleteTime_->secondsSince1970 + deleteInterval_)
                                         : deleteInterval_;
    deleteTimer_->setTimer(start, deleteInterval_, timerLeeway);
}

void AbstractDatabaseLogger::destroyDeleteTimer() {
    if (!deleteTimer_) return;
    // No resume is needed here, since this timer is resumed on creation and not suspended
    // afterwards.
    deleteTimer_->cancel();
    deleteTimer_.reset();
}
