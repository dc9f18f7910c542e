/*
 * Splits an Authorization header into its credentials once, in the constructor, leaving the
 * accessors to return stored values. For Basic it keeps the text after the scheme, still encoded;
 * for Digest it runs parseParams() over the rest and picks out each parameter by name and by
 * whether it was quoted. The two static lookups use the same parser on any header value given to
 * them, parsing it afresh on each call. Nothing here checks the credentials themselves.
 */
#include "webserver/http/HTTPAuthenticationRequest.h"

#include <cctype>
#include <vector>

namespace {

struct Param {
    std::string name;  // lower case
    std::string value;
    // Kept because the lookups treat a value in the wrong form as absent.
    bool quoted = false;
};

bool isBlankOrLineBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Compared as unsigned, since bytes from 0x80 up are negative where char is signed and would
    // pass for control characters.
    if (u <= 0x20 || u >= 0x7f) return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The casts are required: std::tolower is undefined for negative values other than EOF.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The comma-separated name=value list; none when it does not follow that shape. The first
// item of a name wins: a client that repeats one gets no say through the second.
std::optional<std::vector<Param>> parseParams(std::string_view text) {
    std::vector<Param> params;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlankOrLineBreak(text[i])) ++i;
    };
    // Each pass reads one item. From username="a\"b", qop=auth, it takes username as a"b, quoted,
    // then qop as auth, bare; the trailing comma is skipped and the end of the text stops the
    // loop.
    while (true) {
        skipBlanks();
        while (i < text.size() && text[i] == ',') {  // empty items are allowed
            ++i;
            skipBlanks();
        }
        if (i == text.size()) break;
        const std::size_t nameStart = i;
        while (i < text.size() && isTokenChar(text[i])) ++i;
        // One bad item refuses the whole list, not just itself.
        if (i == nameStart) return std::nullopt;
        Param param;
        param.name = lowerCase(text.substr(nameStart, i - nameStart));
        skipBlanks();
        if (i == text.size() || text[i] != '=') return std::nullopt;
        ++i;
        skipBlanks();
        if (i < text.size() && text[i] == '"') {
            param.quoted = true;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character escapes nothing; closed stays false and
                    // the list is refused below.
                    if (i == text.size()) break;
                    // The escaped character is taken literally: \" gives a quote and \n gives the
                    // letter n.
                    param.value += text[i++];
                } else {
                    param.value += c;
                }
            }
            if (!closed) return std::nullopt;
        } else {
            const std::size_t valueStart = i;
            while (i < text.size() && isTokenChar(text[i])) ++i;
            // Covers an empty bare value and one that starts with a separator: uri=/a is refused,
            // as "/" may only stand inside quotes.
            if (i == valueStart) return std::nullopt;
            param.value = std::string(text.substr(valueStart, i - valueStart));
        }
        skipBlanks();
        // After a value only a comma or the end may follow, so nc=1 2 is malformed.
        if (i < text.size() && text[i] != ',') return std::nullopt;
        bool seen = false;
        for (const auto& p : params) seen = seen || p.name == param.name;
        if (!seen) params.push_back(std::move(param));
    }
    return params;
}

std::string_view withoutScheme(std::string_view header) {
    if (startsWithIgnoringCase(header, "Digest ")) header.remove_prefix(7);
    return header;
}

// Lowers the wanted name to match the stored ones. The pointer leads into the vector and is valid
// only while that lives unchanged.
const Param* findParam(const std::vector<Param>& params, std::string_view name) {
    const std::string wanted = lowerCase(name);
    for (const auto& p : params) {
        if (p.name == wanted) return &p;
    }
    return nullptr;
}

}  // namespace

HTTPAuthenticationRequest::HTTPAuthenticationRequest(const HTTPMessage& request) {
    const std::string header = request.headerField("Authorization").value_or("");
    // The blank belongs to the prefix, so "Basic" alone or "Basicx" is neither scheme.
    isBasic_ = header.size() > 5 && startsWithIgnoringCase(header, "Basic ");
    isDigest_ = header.size() > 6 && startsWithIgnoringCase(header, "Digest ");
    if (isBasic_) {
        // Only the ends are trimmed: "Basic   abc= " leaves "abc=". The text is not checked for
        // being base64.
        std::string_view rest = std::string_view(header).substr(6);
        while (!rest.empty() && isBlankOrLineBreak(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && isBlankOrLineBreak(rest.back())) rest.remove_suffix(1);
        base64Credentials_ = std::string(rest);
    }
    if (isDigest_) {
        const auto params = parseParams(std::string_view(header).substr(7));
        // isDigest_ is already true at this point, so callers cannot take it as a sign that any
        // parameter is present.
        if (!params) return;  // a malformed list carries no credentials at all
        // Passing no value for quoted accepts both forms.
        const auto take = [&](std::string_view name, std::optional<bool> quoted) -> std::optional<std::string> {
            const Param* p = findParam(*params, name);
            if (!p || (quoted && p->quoted != *quoted)) return std::nullopt;
            return p->value;
        };
        username_ = take("username", true);
        realm_ = take("realm", true);
        nonce_ = take("nonce", true);
        uri_ = take("uri", true);
        cnonce_ = take("cnonce", true);
        response_ = take("response", true);
        // Only the bare form counts: nc=00000001 is taken, nc="00000001" leaves nc_ empty.
        nc_ = take("nc", false);
        qop_ = take("qop", std::nullopt);  // clients send it either way
    }
}

std::optional<std::string> HTTPAuthenticationRequest::quotedSubHeaderFieldValue(std::string_view param,
                                                                               std::string_view header) {
    const auto params = parseParams(withoutScheme(header));
    if (!params) return std::nullopt;
    const Param* p = findParam(*params, param);
    // The parser kept only the first item of the name, so a bare first one gives none even if a
    // quoted one follows it.
    if (!p || !p->quoted) return std::nullopt;
    return p->value;
}

std::optional<std::string> HTTPAuthenticationRequest::nonquotedSubHeaderFieldValue(std::string_view param,
                                                                                  std::string_view header) {
    // Parses the complete list even for one name, so an error in an unrelated item also gives
    // none.
    const auto params = parseParams(withoutScheme(header));
    if (!params) return std::nullopt;
    const Param* p = findParam(*params, param);
    if (!p || p->quoted) return std::nullopt;
    return p->value;
}
