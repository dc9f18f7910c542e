#pragma once

// A value that decides itself what a tag becomes.

#include <memory>
#include <optional>
#include <string>

class MustacheTag;
class MustacheContext;
class NSError;

class MustacheRendering {
public:
    virtual ~MustacheRendering() = default;

    // The text for `tag` in `context`; std::nullopt with `error` filled on failure, or
    // std::nullopt without an error for nothing (the empty text). Sets *HTMLSafe to true when
    // the text is already HTML-safe.
    virtual std::optional<std::string> renderForMustacheTag(const MustacheTag& tag,
                                                            const std::shared_ptr<MustacheContext>& context,
                                                            bool* HTMLSafe, NSError* error) const = 0;
};
