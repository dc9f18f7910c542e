#pragma once

// Animations of plot properties (a pie's start angle, the bars' vertical scale): the
// presentation value moves from one value to another over a duration of the program's time
// (so the time scale speeds it up), a frame at a time on the main run loop. When one ends
// its delegate hears of it; with removal on completion the model value shows again,
// otherwise the end value stays.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ChartPlot;
class CADisplayLink;

enum class ChartAnimationCurve { Linear, EaseIn, EaseOut, EaseInOut };

class ChartAnimationDelegate {
public:
    virtual ~ChartAnimationDelegate() = default;
    // finished is false when the animation was removed before its end.
    virtual void animationDidStop(const std::string& key, bool finished) = 0;
};

struct ChartAnimationOperation {
    std::weak_ptr<ChartPlot> plot;
    // The name the animation runs under, and the presentation value it moves.
    std::string key;
    std::string keyPath;
    double fromValue = 0;
    double toValue = 1;
    double duration = 0;
    ChartAnimationCurve curve = ChartAnimationCurve::Linear;
    bool removedOnCompletion = true;
    std::weak_ptr<ChartAnimationDelegate> delegate;
};

class ChartAnimation {
public:
    static ChartAnimation& sharedInstance();

    // Starts the operation now (replacing one of the same plot and key).
    void addAnimationOperation(ChartAnimationOperation operation);
    // Stops every running animation where it is; each delegate hears finished = false.
    void removeAllAnimationOperations();
    std::size_t runningCount() const { return running_.size(); }
    // Whether an animation of that key still moves the plot.
    bool isAnimating(const ChartPlot* plot, const std::string& key) const;

    // The curve's progress at a fraction of the time.
    static double progress(ChartAnimationCurve curve, double fraction);

private:
    struct Running {
        ChartAnimationOperation operation;
        double started = 0;
        bool finished = false;
    };
    void frame(double timestamp);
    void finish(Running& running, bool finished);
    void stopLinkWhenIdle();

    std::vector<Running> running_;
    std::shared_ptr<CADisplayLink> link_;
    double now_ = 0;
};
