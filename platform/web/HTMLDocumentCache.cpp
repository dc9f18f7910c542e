/*
 * Saves parsing when pages differ only in the plain text of their table cells. split separates a
 * page into a skeleton and its cell texts; take looks for a kept document with the same skeleton
 * and base and gives it the new texts, or else parses the page. A document becomes reusable only
 * when its user hands it to giveBack, which knows it by the entry take left in out_. The mutex
 * guards kept_, out_ and asked_, while parsing and changing texts happen outside it.
 */
#include "platform/web/HTMLDocumentCache.h"

#include <cstring>

namespace {

// Where a cell's text was in the markup.
constexpr char kMark = '\x01';

// The prefix must be in lower case, and at must not pass the end of the text, or the unsigned
// subtraction wraps.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != prefix[i]) return false;
    }
    return true;
}

// Tells a whole tag name from the start of a longer one: "th" followed by "e", as in "thead", is
// not a cell.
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
                    // Stops on the reference's last character; the loop's own step then leaves it.
                    i += reference.size() - 1;
                    known = true;
                    break;
                }
            // The text cannot be known for certain, so split gives up on the whole page and take
            // parses it plainly.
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

constexpr std::size_t kRememberedMarkups = 512;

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
        // Copied whole, so a cell written inside a comment is not taken for one. An unclosed
        // comment runs to the end.
        if (html.compare(open, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", open + 4);
            const std::size_t end = close == std::string_view::npos ? html.size() : close + 3;
            split.skeleton.append(html.substr(open, end - open));
            at = end;
            continue;
        }
        // The tag, to its '>' outside quotes.
        std::size_t end = open + 1;
        // A '>' inside a quoted attribute value does not end the tag.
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
        // An empty cell, or one that begins with a tag, stays in the skeleton as it is, and so
        // does one with a tag after its text. Pages that differ there do not match.
        if (next == std::string_view::npos || next == at) continue;
        if (!(startsWithNoCase(html, next, "</td") || startsWithNoCase(html, next, "</th")) || !endsName(html, next + 4)) continue;
        std::optional<std::string> text = decoded(html.substr(at, next - at));
        if (!text) return std::nullopt;
        split.texts.push_back(std::move(*text));
        // Cells holding 5 and 7 leave two marks in the skeleton and the texts "5" and "7", in that
        // order. The end tag is copied in the next round.
        split.skeleton += kMark;
        at = next;
    }
    return split;
}

HTMLDocumentPtr HTMLDocumentCache::take(const std::string& html, const std::optional<NSURL>& baseURL) {
    std::optional<Split> parts = split(html);
    if (!parts) return std::make_shared<HTMLDocument>(html, baseURL);
    const std::size_t hash = std::hash<std::string>()(parts->skeleton);
    std::optional<Kept> reused;
    {
        std::lock_guard lock(mutex_);
        // Documents let go without giveBack leave expired entries, which are cleared here.
        std::erase_if(out_, [](const auto& entry) { return entry.second.document.expired(); });
        // Bounds the memory by forgetting every count at once; markups then count from one again.
        if (asked_.size() >= kRememberedMarkups) asked_.clear();
        ++asked_[hash];
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->hash == hash && it->skeleton == parts->skeleton && sameBase(it->baseURL, baseURL)) {
                // Taken out of the list under the lock, so no other caller can get the same
                // document while its texts are changed.
                reused = std::move(*it);
                kept_.erase(it);
                break;
            }
    }
    if (reused && reused->document->setCellTexts(std::move(parts->texts))) {
        std::lock_guard lock(mutex_);
        out_.insert_or_assign(reused->document.get(), Out{hash, std::move(reused->skeleton), baseURL, reused->document});
        return reused->document;
    }
    reused.reset();
    auto document = std::make_shared<HTMLDocument>(html, baseURL);
    // Kept for later pages only when its cells are those the markup was split into.
    if (document->cellTexts() == parts->texts) {
        std::lock_guard lock(mutex_);
        // Keyed by address, replacing an entry left by an earlier document at the same place. The
        // entry does not own the document, so it does not add to the use count giveBack checks.
        out_.insert_or_assign(document.get(), Out{hash, std::move(parts->skeleton), baseURL, document});
    }
    return document;
}

void HTMLDocumentCache::giveBack(HTMLDocumentPtr document) {
    if (!document) return;
    std::list<Kept> dropped;  // freed outside the lock
    {
        std::lock_guard lock(mutex_);
        const auto found = out_.find(document.get());
        if (found == out_.end()) return;
        Out out = std::move(found->second);
        out_.erase(found);
        // The address may belong to a newer document, so identity is checked as well. The count
        // must be 1, which means the caller has to move its pointer in: a copy left behind keeps
        // the document from being reused.
        const bool same = out.document.lock() == document;
        // Held elsewhere too, it cannot be changed for another page.
        if (!same || document.use_count() != 1) return;
        kept_.push_front(Kept{out.hash, std::move(out.skeleton), std::move(out.baseURL), std::move(document)});
        // Over the count, the oldest of a markup asked for once goes first (a footer with its
        // page number), else the oldest.
        while (kept_.size() > kKept) {
            auto last = std::prev(kept_.end());
            // Walks from the oldest to the newest. With counts 1, 3, 2 from newest to oldest, the
            // newest goes, even if just given back; with 2, 3, 2 none qualifies and the oldest
            // goes.
            for (auto it = last;; --it) {
                const auto asked = asked_.find(it->hash);
                if (asked == asked_.end() || asked->second < 2) {
                    last = it;
                    break;
                }
                if (it == kept_.begin()) break;
            }
            dropped.splice(dropped.begin(), kept_, last);
        }
    }
}

void HTMLDocumentCache::clear() {
    // Declared before the lock, so it is destroyed after the unlocking. Documents in use at this
    // moment lose their entry and are not kept when given back.
    std::list<Kept> dropped;  // freed outside the lock
    std::lock_guard lock(mutex_);
    dropped.swap(kept_);
    out_.clear();
    asked_.clear();
}
