#pragma once

// Every view's border accessors forward to its layer (a SelectiveBordersLayer unless the
// view's class chose another; then the setters do nothing and the getters give defaults),
// plus two small frame operations.

#include "platform/ui/UIView.h"

unsigned selectiveBorderFlag(const UIView& view);
void setSelectiveBorderFlag(UIView& view, unsigned flag);
UIColor selectiveBordersColor(const UIView& view);
void setSelectiveBordersColor(UIView& view, const UIColor& color);
double selectiveBordersWidth(const UIView& view);
void setSelectiveBordersWidth(UIView& view, double width);

// Moves the frame down by d.
void moveByHeight(UIView& view, double d);
// Grows the frame's height by d.
void changeHeight(UIView& view, double d);
