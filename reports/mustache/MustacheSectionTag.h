/*
 * Declares a tag that holds its parsed components together with the place of its source text. The
 * components serve rendering, while the text and byte range serve innerTemplateString, which gives
 * back the unrendered content.
 */
#pragma once

#include <vector>

#include "platform/foundation/UTF16.h"
#include "reports/mustache/MustacheTag.h"

// {{#x}}...{{/x}}, {{^x}}...{{/x}} and {{$x}}...{{/x}}: a tag with content.
class MustacheSectionTag : public MustacheTag {
public:
    // innerRange must refer to templateString, since the one is cut out of the other later without
    // further checks of their match.
    MustacheSectionTag(MustacheTagType type, std::weak_ptr<MustacheTemplateRepository> templateRepository,
                       MustacheExpressionPtr expression, MustacheContentType contentType,
                       std::shared_ptr<const std::string> templateString, ByteRange innerRange,
                       std::vector<MustacheComponentPtr> components);

    static MustacheTagPtr sectionTagWithType(MustacheTagType type, std::weak_ptr<MustacheTemplateRepository> templateRepository,
                                             MustacheExpressionPtr expression, MustacheContentType contentType,
                                             std::shared_ptr<const std::string> templateString, ByteRange innerRange,
                                             std::vector<MustacheComponentPtr> components);

    const std::vector<MustacheComponentPtr>& components() const { return components_; }
    // Bytes of the template text between the opening and the closing tag.
    ByteRange innerByteRange() const { return innerRange_; }
    // Builds a new string on each call.
    std::string innerTemplateString() const override;

    std::optional<std::string> renderContentWithContext(const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                        NSError* error) const override;
    // Adds to what buffer already holds, so nested content can be written without an intermediate
    // string.
    bool appendContent(std::string& buffer, const std::shared_ptr<MustacheContext>& context, NSError* error) const override;
    MustacheTagPtr tagWithOverridingTag(const MustacheTagPtr& overridingTag) const override;

private:
    // Shared ownership keeps the text alive as long as the tag; may be null.
    std::shared_ptr<const std::string> templateString_;
    ByteRange innerRange_;
    // In rendering order.
    std::vector<MustacheComponentPtr> components_;
};
