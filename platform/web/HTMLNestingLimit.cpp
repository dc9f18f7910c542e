/*
 * Measures how deeply a page's elements and tables nest and, past either limit, writes the page
 * out again with fewer tags. A count of "<" characters first lets small pages through without
 * parsing. Other pages are parsed with gumbo into a tree that treeDepth measures, and serialised
 * walks the same tree if a limit is exceeded. Both walks keep their own stack on the heap, so
 * depth cannot overflow the call stack.
 */
#include "platform/web/HTMLNestingLimit.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace {

// Parses without keeping parse errors: each one copies the whole stack of open elements,
// which on a deep page is what exhausts memory.
class ParsedPage {
public:
    // The tree keeps pointers into html, which tagName reads through original_tag, so the string
    // must outlive this object.
    explicit ParsedPage(const std::string& html) {
        options_ = kGumboDefaultOptions;
        options_.max_errors = 0;
        output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
    }
    // The options hold the allocator the tree was made with, so the same ones must free it.
    ~ParsedPage() { gumbo_destroy_output(&options_, output_); }
    ParsedPage(const ParsedPage&) = delete;
    ParsedPage& operator=(const ParsedPage&) = delete;
    const GumboNode* document() const { return output_->document; }

private:
    GumboOptions options_;
    GumboOutput* output_ = nullptr;
};

bool isElement(const GumboNode* node) { return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE; }

// Gives nullptr for text and comments, which have no children. Templates store theirs in the same
// place as elements.
const GumboVector* childrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (isElement(node)) return &node->v.element.children;
    return nullptr;
}

// Gumbo has no name for an unknown tag, so it is cut from the source: "<My-Tag a=1>" gives
// "my-tag". Start and end tags both get their name here and so match.
std::string tagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.data ? piece.length : 0);
    name.erase(std::find_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) || c == '/'; }), name.end());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name.empty() ? "span" : name;
}

// These get no end tag when written out; a parser would read "</br>", for one, as another line
// break.
bool isVoid(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND: case GUMBO_TAG_BR:
    case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME: case GUMBO_TAG_HR: case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// These lose their tags together. A row or cell tag left behind without its table would, inside an
// outer cell, end that cell and change the outer table.
bool isTablePart(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_TABLE: case GUMBO_TAG_CAPTION: case GUMBO_TAG_COLGROUP: case GUMBO_TAG_COL: case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD: case GUMBO_TAG_TFOOT: case GUMBO_TAG_TR: case GUMBO_TAG_TD: case GUMBO_TAG_TH:
        return true;
    default:
        return false;
    }
}

// Elements whose text the parser took as it stands.
bool holdsRawText(GumboTag tag) {
    // Character references are not decoded in such text, so escaping would alter it: "a && b" in a
    // script would come back as "a &amp;&amp; b".
    switch (tag) {
    case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

// The parser has decoded character references, so they are put back: the text "a < b" becomes "a
// &lt; b". Inside a quoted value the angle brackets can stay, but a double quote would end it.
void appendEscaped(std::string& out, const char* text, bool attribute) {
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '<': out += attribute ? "<" : "&lt;"; break;
        case '>': out += attribute ? ">" : "&gt;"; break;
        default:
            // These two bytes are the no-break space in UTF-8. Looking at c[1] stays within the
            // string, as at worst it is the terminating zero.
            if (c[0] == '\xC2' && c[1] == '\xA0') {
                out += "&nbsp;";
                ++c;
            } else {
                out += *c;
            }
        }
    }
}

void appendStartTag(std::string& out, const GumboNode* node) {
    const GumboElement& element = node->v.element;
    out += '<';
    out += tagName(element);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        out += ' ';
        out += attribute->name;
        out += "=\"";
        appendEscaped(out, attribute->value, true);
        out += '"';
    }
    out += '>';
    // The parser drops one line break after these start tags.
    const GumboTag tag = element.tag;
    // Text that still starts with a line break needs a second one in front, or the next parse
    // would swallow the one that belongs to it.
    if ((tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TEXTAREA || tag == GUMBO_TAG_LISTING) && element.children.length > 0) {
        const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
        if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n') out += '\n';
    }
}

// Written without recursion: the tree may be far deeper than the stack.
std::string serialised(const GumboNode* document) {
    struct Frame {
        const GumboNode* node;
        unsigned next = 0;
        bool written = false;  // its tags are written (else only its content)
        int tables = 0;        // tables it is in, itself included
    };
    std::string out;
    if (document->v.document.has_doctype) {
        out += "<!DOCTYPE ";
        out += document->v.document.name[0] ? document->v.document.name : "html";
        out += ">";
    }
    std::vector<Frame> stack{{document}};
    // Counts the open elements whose tags were written, not the depth in the tree, which goes on
    // growing below the limit.
    int writtenDepth = 0;
    bool rawText = false;
    while (!stack.empty()) {
        // The push_back further down can move the vector's storage and leave this reference
        // dangling, so nothing reads frame after it.
        Frame& frame = stack.back();
        const GumboVector* children = childrenOf(frame.node);
        if (!children || frame.next >= children->length) {
            if (frame.written) {
                --writtenDepth;
                if (!isVoid(frame.node->v.element.tag)) out += "</" + tagName(frame.node->v.element) + ">";
            } else if (frame.node->type != GUMBO_NODE_DOCUMENT) {
                const GumboTag tag = frame.node->v.element.tag;
                // Without their tags, cells and rows would run together: two rows of "a", "b" and
                // "c", "d" come out as "a b <br>c d <br>".
                if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) out += " ";
                else if (tag == GUMBO_TAG_TR || tag == GUMBO_TAG_CAPTION) out += "<br>";
            }
            stack.pop_back();
            // Text after a closed child belongs to the nearest ancestor with written tags, so that
            // one decides about escaping again.
            rawText = false;
            for (auto it = stack.rbegin(); it != stack.rend(); ++it)
                if (it->written) {
                    rawText = holdsRawText(it->node->v.element.tag);
                    break;
                }
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[frame.next++]);
        switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboTag tag = child->v.element.tag;
            // Tables that lose their tags count too, so everything nested in them stays over the
            // limit.
            const int tables = frame.tables + (tag == GUMBO_TAG_TABLE ? 1 : 0);
            // With 256 elements open the next one loses its tags. A ninth nested table has tables
            // at 9 and loses its table, row and cell tags, while a div in its cell can still be
            // written.
            const bool write = writtenDepth < HTMLNestingLimit::kMaximumDepth &&
                               !(isTablePart(tag) && tables > HTMLNestingLimit::kMaximumTableDepth);
            if (write) {
                appendStartTag(out, child);
                ++writtenDepth;
                rawText = holdsRawText(tag);
            }
            // A child without tags is pushed all the same, so its content is walked and lands in
            // the element around it.
            stack.push_back({child, 0, write, tables});
            break;
        }
        case GUMBO_NODE_COMMENT:
            out += "<!--";
            out += child->v.text.text;
            out += "-->";
            break;
        default:
            if (rawText) out += child->v.text.text;
            else appendEscaped(out, child->v.text.text, false);
        }
    }
    return out;
}

// Walks the tree depth first, each frame remembering which child comes next.
HTMLNestingLimit::Depth treeDepth(const GumboNode* document) {
    struct Frame {
        const GumboNode* node;
        unsigned next = 0;
        int tables = 0;
    };
    std::vector<Frame> stack{{document}};
    HTMLNestingLimit::Depth deepest;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboVector* children = childrenOf(frame.node);
        if (!children || frame.next >= children->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[frame.next++]);
        if (!isElement(child)) continue;
        const int tables = frame.tables + (child->v.element.tag == GUMBO_TAG_TABLE ? 1 : 0);
        stack.push_back({child, 0, tables});
        // The document itself is the bottom frame and is not counted: document, html, body and div
        // make 4 frames and a depth of 3.
        deepest.elements = std::max(deepest.elements, int(stack.size()) - 1);
        deepest.tables = std::max(deepest.tables, tables);
    }
    return deepest;
}

}  // namespace

HTMLNestingLimit::Depth HTMLNestingLimit::depth(const std::string& html) {
    ParsedPage page(html);
    return treeDepth(page.document());
}

std::string HTMLNestingLimit::limited(const std::string& html) {
    // Every element on the parser's stack came from a tag, stands for a formatting element
    // of one, or is implied by one (html, head, body, a table's body and row); every table
    // came from a tag beginning "<t". A page with few tags cannot be deep, and is not parsed
    // twice.
    std::size_t tags = 0, tableTags = 0;
    for (std::size_t i = 0; i < html.size(); ++i)
        if (html[i] == '<') {
            ++tags;
            if (i + 1 < html.size() && (html[i + 1] == 't' || html[i + 1] == 'T')) ++tableTags;
        }
    // Allows three elements for each "<" and three more for html, head and body: 84 tags give 255
    // and pass, 85 give 258 and are parsed. End tags and comments count as well, which at worst
    // costs a needless parse.
    if (tags * 3 + 3 <= std::size_t(kMaximumDepth) && tableTags <= std::size_t(kMaximumTableDepth)) return html;
    ParsedPage page(html);
    const Depth found = treeDepth(page.document());
    if (found.elements <= kMaximumDepth && found.tables <= kMaximumTableDepth) return html;
    return serialised(page.document());
}
