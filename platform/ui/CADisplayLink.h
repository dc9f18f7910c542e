#pragma once

// A timer tied to the display's frames: it calls its action once a frame (60 a second of the
// program's time, so the time scale speeds it up with everything else) on the run loop it
// was added to, until it is invalidated. Frame timestamps count program seconds from the
// first frame, so what moves per frame does not depend on how fast the machine is.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class CADisplayLink;
using CADisplayLinkPtr = std::shared_ptr<CADisplayLink>;

class CADisplayLink : public Object {
public:
    using Action = std::function<void(CADisplayLink& link)>;

    // Hold the target weakly in the action.
    static CADisplayLinkPtr displayLinkWithTarget(Action action);
    ~CADisplayLink() override;

    std::string className() const override { return "CADisplayLink"; }

    // Starts the frames on that run loop, in the mode (NSRunLoopCommonModes while tracking).
    // A link runs on one run loop; adding it again does nothing.
    void addToRunLoop(RunLoop& runLoop, const std::string& mode);
    // Stops the frames for good and lets go of the action.
    void invalidate();
    bool isValid() const { return valid_; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // The program time of the last frame (0 before the first), and of one frame.
    double timestamp() const { return timestamp_; }
    double duration() const { return 1.0 / 60; }
    // Frames delivered so far.
    long frameCount() const { return frames_; }

    // Values kept alongside the link and released with it, the platform's associated
    // objects: a category stores its own properties here under a key of its own.
    Value associatedValue(const std::string& key) const;
    void setAssociatedValue(const std::string& key, Value value);

    // Links that are running (valid, added and not paused), across the process.
    static std::size_t runningCount();

private:
    explicit CADisplayLink(Action action) : action_(std::move(action)) {}
    void frame();

    Action action_;
    NSTimerPtr timer_;
    bool valid_ = true;
    bool paused_ = false;
    double timestamp_ = 0;
    long frames_ = 0;
    std::map<std::string, Value> associated_;
};
