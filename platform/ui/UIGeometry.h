#pragma once

// Geometry as text, the platform's way of carrying a rectangle in a dictionary (the
// keyboard's frames in its notifications): "{{x, y}, {w, h}}", "{x, y}", "{w, h}".

#include <string>

#include "platform/graphics/CGGeometry.h"

std::string NSStringFromCGRect(CGRect rect);
std::string NSStringFromCGPoint(CGPoint point);
std::string NSStringFromCGSize(CGSize size);
// Zero values for text that is not in that form.
CGRect CGRectFromString(const std::string& text);
CGPoint CGPointFromString(const std::string& text);
CGSize CGSizeFromString(const std::string& text);
