#pragma once

// An event-driven XML parser over a byte buffer: the delegate hears the start and end of the
// document, each element's start (with its attributes) and end, and the character data.
//
// What it accepts: UTF-8 text (a declaration naming another encoding is an error), elements
// and attributes in single or double quotes, character data, CDATA sections, the five
// predefined entities and numeric character references, comments and processing instructions
// (skipped), and a DOCTYPE declaration, skipped with its internal subset. Entities declared in
// a DTD are not expanded: a reference to one is an error. The document must be well formed: one
// root element, end tags matching, no text outside the root. Nesting deeper than
// maximumDepth is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

inline constexpr const char* XMLParserErrorDomain = "NSXMLParserErrorDomain";

class XMLParser;
using XMLParserPtr = std::shared_ptr<XMLParser>;
using XMLAttributes = std::vector<std::pair<std::string, std::string>>;

class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartDocument(XMLParser& parser) {}
    virtual void parserDidEndDocument(XMLParser& parser) {}
    virtual void didStartElement(XMLParser& parser, const std::string& elementName, const XMLAttributes& attributes) {}
    virtual void didEndElement(XMLParser& parser, const std::string& elementName) {}
    // Character data, possibly in several pieces for one run of text.
    virtual void foundCharacters(XMLParser& parser, const std::string& text) {}
    virtual void parseErrorOccurred(XMLParser& parser, const NSError& error) {}
};

class XMLParser {
public:
    static constexpr std::size_t maximumDepth = 1024;

    explicit XMLParser(Bytes data);
    // The parser reads its own copy of the bytes in place.
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    std::shared_ptr<XMLParserDelegate> delegate() const { return delegate_.lock(); }
    // Not owned.
    void setDelegate(std::weak_ptr<XMLParserDelegate> delegate) { delegate_ = std::move(delegate); }

    // Parses the whole buffer, calling the delegate; false on the first error (parserError).
    bool parse();
    // Stops a parse in progress from inside a delegate call; parse() then answers false.
    void abortParsing();
    const std::optional<NSError>& parserError() const { return error_; }
    // 1-based line of the position reached.
    std::int64_t lineNumber() const;

private:
    bool fail(std::int64_t code, const std::string& description);
    bool parseMarkup();
    bool parseElementStart();
    bool parseElementEnd();
    bool parseText();
    bool skipPast(const char* terminator, std::int64_t code, const char* what);
    bool skipDoctype();
    bool parseName(std::string& name);
    bool decodeReferences(std::string_view raw, std::string& out);
    void skipBlanks();
    bool atEnd() const { return position_ >= text_.size(); }
    bool startsWith(const char* prefix) const;

    Bytes data_;
    std::string_view text_;
    std::size_t position_ = 0;
    std::vector<std::string> open_;
    bool rootSeen_ = false;
    bool aborted_ = false;
    std::weak_ptr<XMLParserDelegate> delegate_;
    std::optional<NSError> error_;
};
