#include "platform/web/HTMLTableCell.h"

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
