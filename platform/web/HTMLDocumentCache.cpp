#include "platform/web/HTMLDocumentCache.h"

#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

namespace {

// Where a cell's text was in the markup.
constexpr char kMark = '\x01';

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != prefix[i]) return false;
    }
    return true;
}

bool endsName(std::string_view text, std::size_t at) {
    if (at >= text.size()) return true;
    const char c = text[at];
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-');
}

// The cell's text as the parser makes it: line ends as LF, a NUL as a space (see
// HTMLDocument), and the references a template's escaping writes.
std::optional<std::string> decoded(std::string_view text) {
    static const std::pair<std::string_view, char> references[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}, {"&#123;", '{'}, {"&#125;", '}'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            bool known = false;
            for (const auto& [reference, character] : references)
                if (text.compare(i, reference.size(), reference) == 0) {
                    out += character;
                    i += reference.size() - 1;
                    known = true;
                    break;
                }
            if (!known) return std::nullopt;
        } else if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c == '\0' ? ' ' : c;
        }
    }
    return out;
}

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

// The documents given back, most recent first, those out, and how often the markups of
// recent pages were asked for: a page asked for once (a footer with its page number) is the
// first not worth keeping.
struct Documents {
    std::mutex mutex;  // guards the rest, which the threads laying out pages share
    std::list<Kept> kept;
    std::unordered_map<const HTMLDocument*, Out> out;
    std::unordered_map<std::size_t, int> asked;
};

constexpr std::size_t kRememberedMarkups = 512;

Documents& documents() {
    static auto* instance = new Documents;  // lives for the process
    return *instance;
}

bool sameBase(const std::optional<NSURL>& a, const std::optional<NSURL>& b) {
    return a.has_value() == b.has_value() && (!a || a->absoluteString() == b->absoluteString());
}

}  // namespace

std::optional<HTMLDocumentCache::Split> HTMLDocumentCache::split(std::string_view html) {
    Split split;
    split.skeleton.reserve(html.size());
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        if (open == std::string_view::npos) {
            split.skeleton.append(html.substr(at));
            break;
        }
        split.skeleton.append(html.substr(at, open - at));
        if (html.compare(open, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", open + 4);
            const std::size_t end = close == std::string_view::npos ? html.size() : close + 3;
            split.skeleton.append(html.substr(open, end - open));
            at = end;
            continue;
        }
        // The tag, to its '>' outside quotes.
        std::size_t end = open + 1;
        for (char quote = 0; end < html.size(); ++end) {
            const char c = html[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        const std::size_t tagEnd = std::min(end + 1, html.size());
        split.skeleton.append(html.substr(open, tagEnd - open));
        at = tagEnd;
        const bool cell = (startsWithNoCase(html, open + 1, "td") || startsWithNoCase(html, open + 1, "th")) && endsName(html, open + 3);
        if (!cell || at >= html.size()) continue;
        // A cell of text alone: its text up to the cell's end tag.
        const std::size_t next = html.find('<', at);
        if (next == std::string_view::npos || next == at) continue;
        if (!(startsWithNoCase(html, next, "</td") || startsWithNoCase(html, next, "</th")) || !endsName(html, next + 4)) continue;
        std::optional<std::string> text = decoded(html.substr(at, next - at));
        if (!text) return std::nullopt;
        split.texts.push_back(std::move(*text));
        split.skeleton += kMark;
        at = next;
    }
    return split;
}

HTMLDocumentPtr HTMLDocumentCache::take(const std::string& html, const std::optional<NSURL>& baseURL) {
    std::optional<Split> parts = split(html);
    if (!parts) return std::make_shared<HTMLDocument>(html, baseURL);
    const std::size_t hash = std::hash<std::string>()(parts->skeleton);
    Documents& all = documents();
    std::optional<Kept> reused;
    {
        std::lock_guard lock(all.mutex);
        std::erase_if(all.out, [](const auto& entry) { return entry.second.document.expired(); });
        if (all.asked.size() >= kRememberedMarkups) all.asked.clear();
        ++all.asked[hash];
        for (auto it = all.kept.begin(); it != all.kept.end(); ++it)
            if (it->hash == hash && it->skeleton == parts->skeleton && sameBase(it->baseURL, baseURL)) {
                reused = std::move(*it);
                all.kept.erase(it);
                break;
            }
    }
    if (reused && reused->document->setCellTexts(std::move(parts->texts))) {
        std::lock_guard lock(all.mutex);
        all.out.insert_or_assign(reused->document.get(), Out{hash, std::move(reused->skeleton), baseURL, reused->document});
        return reused->document;
    }
    reused.reset();
    auto document = std::make_shared<HTMLDocument>(html, baseURL);
    // Kept for later pages only when its cells are those the markup was split into.
    if (document->cellTexts() == parts->texts) {
        std::lock_guard lock(all.mutex);
        all.out.insert_or_assign(document.get(), Out{hash, std::move(parts->skeleton), baseURL, document});
    }
    return document;
}

void HTMLDocumentCache::giveBack(HTMLDocumentPtr document) {
    if (!document) return;
    Documents& all = documents();
    std::list<Kept> dropped;  // freed outside the lock
    {
        std::lock_guard lock(all.mutex);
        const auto found = all.out.find(document.get());
        if (found == all.out.end()) return;
        Out out = std::move(found->second);
        all.out.erase(found);
        const bool same = out.document.lock() == document;
        // Held elsewhere too, it cannot be changed for another page.
        if (!same || document.use_count() != 1) return;
        all.kept.push_front(Kept{out.hash, std::move(out.skeleton), std::move(out.baseURL), std::move(document)});
        // Over the count, the oldest of a markup asked for once goes first (a footer with its
        // page number), else the oldest.
        while (all.kept.size() > kKept) {
            auto last = std::prev(all.kept.end());
            for (auto it = last;; --it) {
                const auto asked = all.asked.find(it->hash);
                if (asked == all.asked.end() || asked->second < 2) {
                    last = it;
                    break;
                }
                if (it == all.kept.begin()) break;
            }
            dropped.splice(dropped.begin(), all.kept, last);
        }
    }
}
void HTMLDocumentCache::clear() {
    Documents& all = documents();
    std::list<Kept> dropped;
    std::lock_guard lock(all.mutex);
    dropped.swap(all.kept);
    all.out.clear();
    all.asked.clear();
}
