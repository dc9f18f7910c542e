#pragma once

// The machinery behind UIView's animations. A view's model values change at once; the
// values drawn (its presentation) move from where they were to the model over the
// animation's time, measured on the program's time (ProgramTime: the test clock holds it)
// and scaled by the program's time scale.
// Completions run on the main run loop when their animation's time is up.

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIColor.h"

class UIView;

class UIViewAnimation {
public:
    struct Presentation {
        CGRect bounds;
        CGPoint center;
        CGAffineTransform transform;
        double alpha = 1;
        std::optional<UIColor> backgroundColor;
    };

    // Called by UIView before an animatable property changes.
    static void willChange(UIView* view);
    // What is drawn for the view now.
    static Presentation presentation(const UIView* view);

    static void run(double duration, double delay, unsigned options, const std::function<void()>& animations,
                    std::function<void(bool)> completion);
    // For transitions with an "animated" flag: animated, as run(); otherwise the changes and
    // then the completion happen at once, before this returns.
    static void perform(bool animated, double duration, const std::function<void()>& animations,
                        std::function<void(bool)> completion);
    static void withoutAnimation(const std::function<void()>& actions);
    static void setEnabled(bool enabled);
    static bool enabled();
    static std::size_t runningCount();
    // Ends every running animation at once, running the completions (tests, shutdown).
    static void finishAll();
};
