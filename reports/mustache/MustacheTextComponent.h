/*
 * Holds one run of literal template text and copies it to the output when rendered, without
 * looking at the context.
 */
#pragma once

#include <string>

#include "reports/mustache/MustacheTemplateComponent.h"

// The text between tags, appended as it is whatever the content type.
class MustacheTextComponent : public MustacheTemplateComponent {
public:
    explicit MustacheTextComponent(std::string text) : text_(std::move(text)) {}
    static MustacheComponentPtr textComponentWithString(std::string text) {
        return std::make_shared<MustacheTextComponent>(std::move(text));
    }

    const std::string& text() const { return text_; }

    // Adds to what the buffer already holds. It reports success in every case, so the error slot
    // stays untouched.
    bool renderContentType(MustacheContentType, std::string& buffer, const std::shared_ptr<MustacheContext>&,
                           NSError*) const override {
        buffer += text_;
        return true;
    }

private:
    std::string text_;
};
