#include "platform/web/HTMLTableCell.h"

#include "platform/web/HTMLCellText.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Blocks of a few pages' style sheets; a page of other styles starts the memory again.
constexpr std::size_t kRememberedBlocks = 256;

thread_local bool remembersDeclarations = true;

}  // namespace

void HTMLTableCell::setRemembersDeclarations(bool remembers) { remembersDeclarations = remembers; }

void HTMLTableCell::add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) {
    if (!remembersDeclarations || style.find("var(") != litehtml::tstring::npos) {
        litehtml::el_td::add_style(style, baseurl);
        return;
    }
    // The engine's styles belong to the thread laying the page out, as the page does.
    thread_local std::unordered_map<std::string, litehtml::style> parsed;
    std::string key = baseurl;
    key += '\0';
    key += style;
    auto found = parsed.find(key);
    if (found == parsed.end()) {
        if (parsed.size() >= kRememberedBlocks) parsed.clear();
        litehtml::style block;
        block.add(style.c_str(), baseurl.c_str(), this);
        found = parsed.emplace(std::move(key), std::move(block)).first;
    }
    m_style.combine(found->second);
}

namespace {

bool anywhere(const char* value) {
    return value && (std::strcmp(value, "anywhere") == 0 || std::strcmp(value, "break-word") == 0);
}

}  // namespace

void HTMLTableCell::parse_styles(bool is_reparse) {
    // The words, spaces and breaks of a cell of text alone give way to one paragraph of their
    // text before they are styled, which would measure every word.
    std::string text;
    if (!paragraph_ && !m_children.empty() && HTMLCellText::textOf(m_children, text)) {
        for (const litehtml::element::ptr& child : m_children) child->parent(nullptr);
        m_children.clear();
        appendChild(std::make_shared<HTMLCellText>(get_document(), container_, *this, std::move(text)));
        paragraph_ = true;
    }
    litehtml::el_td::parse_styles(is_reparse);
    color_ = get_color("color", true, litehtml::web_color(0, 0, 0));
    wrapsAnywhere_ = anywhere(get_style_property("overflow-wrap", true, nullptr)) || anywhere(get_style_property("word-wrap", true, nullptr));
}
