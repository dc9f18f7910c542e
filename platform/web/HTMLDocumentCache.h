#pragma once

// Documents of pages made alike, as a report's pages are: a page whose markup is that of a
// document this thread made before and gave back, but for the texts of its cells, gets that
// document with the cells' new texts, laid out again, instead of a new one. Parsing and
// styling a page costs several times what laying it out does.
//
// What may differ is the text of a cell that holds nothing but text (see HTMLCellText), with
// no character reference but those a template's escaping writes; everything else must be the
// same. A document made fresh is kept for reuse only when its cells hold the texts the markup
// was split into, so a page the split misreads is never reused.
//
// Shared by the threads: a document is used by one thread at a time, whichever (its fonts
// measure and draw on any thread, see HTMLFont), and the cache keeps a few given back: over
// their count, those of a markup asked for once go first.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NSURL.h"
#include "platform/web/HTMLDocument.h"

class HTMLDocumentCache {
public:
    // The documents kept given back: a few for each of the pages laid out at once.
    static constexpr std::size_t kKept = 16;

    HTMLDocumentCache() = delete;

    // A document of the page, for the calling thread to use alone until it gives it back.
    static HTMLDocumentPtr take(const std::string& html, const std::optional<NSURL>& baseURL);
    // The document is done with, to serve a later page. Nothing else may hold it.
    static void giveBack(HTMLDocumentPtr document);
    // Drops the documents kept, and forgets which pages were asked for.
    static void clear();

    // The markup with the text of each cell holding only text replaced by a mark, and those
    // texts (decoded as the parser decodes them); none when a cell's text holds a reference
    // other than &amp; &lt; &gt; &quot; &apos; &#39; &#123; &#125;.
    struct Split {
        std::string skeleton;
        std::vector<std::string> texts;
    };
    static std::optional<Split> split(std::string_view html);
};
