/*
 * Builds a gradient by pairing each colour with a location.
 */
#include "platform/graphics/CGGradient.h"

CGGradientPtr CGGradient::createWithColors(const std::vector<CGColor>& colors, const std::vector<double>& locations) {
    auto gradient = std::make_shared<CGGradient>();
    const std::size_t count = colors.size();
    for (std::size_t index = 0; index < count; ++index) {
        // Even spacing goes by the colour's own index: three colours with {0.2} get 0.2, 0.5 and
        // 1. A lone colour gets 0, which avoids dividing by zero.
        double location = index < locations.size() ? locations[index] : count > 1 ? double(index) / double(count - 1) : 0;
        gradient->stops_.push_back({colors[index], location});
    }
    return gradient;
}
