#pragma once

// An observer told before and after each tag renders. Every hook is optional: the default
// bodies change nothing.

#include <string>

#include "platform/foundation/Value.h"

class MustacheTag;
class NSError;

class MustacheTagDelegate {
public:
    virtual ~MustacheTagDelegate() = default;

    // The value the tag renders instead of `object`.
    virtual Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) { return object; }
    virtual void mustacheTagDidRenderObject(const MustacheTag& tag, const Value& object, const std::string& rendering) {}
    virtual void mustacheTagDidFailRenderingObject(const MustacheTag& tag, const Value& object, const NSError& error) {}
};
