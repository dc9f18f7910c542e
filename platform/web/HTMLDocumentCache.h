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
// One cache serves the pages of one report, on the threads that lay them out: a document is
// used by one thread at a time, whichever (its fonts measure and draw on any thread, see
// HTMLFont), and the cache keeps a few given back: over their count, those of a markup asked
// for once go first. Clearing it, or letting it go, drops its documents and no others.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/NSURL.h"
#include "platform/web/HTMLDocument.h"

class HTMLDocumentCache {
public:
    // The documents kept given back: a few for each of the pages laid out at once.
    static constexpr std::size_t kKept = 16;

    HTMLDocumentCache() = default;
    HTMLDocumentCache(const HTMLDocumentCache&) = delete;
    HTMLDocumentCache& operator=(const HTMLDocumentCache&) = delete;

    // A document of the page, for the calling thread to use alone until it gives it back.
    HTMLDocumentPtr take(const std::string& html, const std::optional<NSURL>& baseURL);
    // The document is done with, to serve a later page. Nothing else may hold it.
    void giveBack(HTMLDocumentPtr document);
    // Drops the documents kept, and forgets which pages were asked for.
    void clear();

    // The markup with the text of each cell holding only text replaced by a mark, and those
    // texts (decoded as the parser decodes them); none when a cell's text holds a reference
    // other than &amp; &lt; &gt; &quot; &apos; &#39; &#123; &#125;.
    struct Split {
        std::string skeleton;
        std::vector<std::string> texts;
    };
    static std::optional<Split> split(std::string_view html);

private:
    struct Kept {
        std::size_t hash;
        std::string skeleton;
        std::optional<NSURL> baseURL;
        HTMLDocumentPtr document;
    };
    // What a document that is out was made from; it may be dropped without coming back.
    struct Out {
        std::size_t hash;
        std::string skeleton;
        std::optional<NSURL> baseURL;
        std::weak_ptr<HTMLDocument> document;
    };

    // Guards the rest: the threads laying out the report's pages share them.
    std::mutex mutex_;
    // The documents given back, most recent first, those out, and how often the markups of
    // recent pages were asked for: a page asked for once (a footer with its page number) is
    // the first not worth keeping.
    std::list<Kept> kept_;
    std::unordered_map<const HTMLDocument*, Out> out_;
    std::unordered_map<std::size_t, int> asked_;
};
