/*
 * Turns the element's width and height attributes into CSS properties so layout reserves its room,
 * then draws the resolved address in that box through the container.
 */
#include "platform/web/HTMLFrameElement.h"

#include <cstdlib>
#include <string>

#include "platform/web/HTMLDocumentContainer.h"

namespace {

// A length attribute ("300", "50%") as CSS; "" when it is none.
std::string cssLength(const char* value) {
    // The fraction is cut off and any unit but a percent sign counts as pixels: "12.9" gives
    // "12px", "50%" gives "50%", "-5" gives "".
    if (!value || !*value) return "";
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    if (end == value || number < 0 || number > 100000) return "";
    std::string text = std::to_string(int(number));
    return text + (*end == '%' ? "%" : "px");
}

}  // namespace

HTMLFrameElement::HTMLFrameElement(const std::shared_ptr<litehtml::document>& document, HTMLDocumentContainer& container)
    : litehtml::html_tag(document), container_(container) {}

void HTMLFrameElement::parse_attributes() {
    const std::string width = cssLength(get_attr("width"));
    const std::string height = cssLength(get_attr("height"));
    // Without a usable attribute no property is added, so the size is left to the other styles.
    if (!width.empty()) m_style.add_property("width", width.c_str(), nullptr, false, this);
    if (!height.empty()) m_style.add_property("height", height.c_str(), nullptr, false, this);
    litehtml::html_tag::parse_attributes();
}

void HTMLFrameElement::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
    litehtml::html_tag::draw(hdc, x, y, clip);
    litehtml::position box = m_pos;
    // m_pos is relative to the parent's origin, which x and y supply.
    box.x += x;
    box.y += y;
    if (clip && !box.does_intersect(clip)) return;
    const char* source = get_attr("src", "");
    // An address that does not resolve is shown as written.
    const std::string address = container_.resolve(source).value_or(source);
    container_.drawFrameAddress(hdc, address, get_font(), box);
}
