#pragma once

// An <iframe>: its page is not loaded (nothing but the document itself is fetched); it takes
// the room its width and height give it and draws as a box showing its address.

#include <litehtml/litehtml.h>

class HTMLDocumentContainer;

class HTMLFrameElement final : public litehtml::html_tag {
public:
    HTMLFrameElement(const std::shared_ptr<litehtml::document>& document, HTMLDocumentContainer& container);

    void parse_attributes() override;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

private:
    HTMLDocumentContainer& container_;
};
