#include "platform/web/HTMLTableCell.h"

#include "platform/web/HTMLCellText.h"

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

void HTMLTableCell::parse_styles(bool is_reparse) {
    litehtml::el_td::parse_styles(is_reparse);
    if (paragraph_ || m_children.empty()) return;
    std::string text;
    if (!HTMLCellText::textOf(m_children, text)) return;
    // The words, spaces and breaks give way to one paragraph of their text.
    for (const litehtml::element::ptr& child : m_children) child->parent(nullptr);
    m_children.clear();
    auto paragraph = std::make_shared<HTMLCellText>(get_document(), container_, std::move(text));
    appendChild(paragraph);
    paragraph->parse_styles(is_reparse);
    paragraph_ = true;
}
