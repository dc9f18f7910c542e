/*
 * Cuts URL text into its parts, builds text back from them and resolves references against a base.
 * The text is cut once, when the object is made; user, password, host and port are split out of
 * the stored authority again at each call. Plain parsing keeps the text as given, while resolving
 * a reference removes dot segments from a path it names and rebuilds the text. Equality compares
 * that text, so code that changes a part after parsing has to set text_ again.
 */
#include "platform/net/NSURL.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include <arpa/inet.h>

#include "platform/net/PercentEncoding.h"

namespace {

// Takes 0x21 to 0x7e less the characters listed. Square brackets pass because IPv6 hosts need
// them, and a "%" passes without a look at the digits after it.
bool isAllowed(unsigned char c) {
    if (c <= 0x20 || c >= 0x7f) return false;
    switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return false;
    default:
        return true;
    }
}

// The first character must be a letter: "svn+ssh" is a scheme, "3com" is not. The casts matter,
// since the ctype functions are undefined for negative values.
bool isSchemeCharacter(char c, bool first) {
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
    return !first && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view input) {
    // Works as a stack of kept segments, which ".." pops. "/a/b/../c/." keeps a and c and ends as
    // "/a/c/". The views point into the input, which must outlive the loop.
    std::vector<std::string_view> output;
    const bool absolute = !input.empty() && input.front() == '/';
    std::size_t i = absolute ? 1 : 0;
    bool trailingSlash = false;
    // The bound is inclusive so that a path ending in "/" yields one last empty segment; that
    // segment puts the slash back when "/a/" is joined.
    while (i <= input.size()) {
        std::size_t end = input.find('/', i);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view segment = input.substr(i, end - i);
        const bool last = end == input.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            // A ".." with nothing left to remove is dropped, so "/../a" becomes "/a".
            if (!output.empty()) output.pop_back();
            trailingSlash = last;
        } else {
            output.push_back(segment);
            trailingSlash = false;
        }
        i = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t k = 0; k < output.size(); ++k) {
        if (k > 0) out += '/';
        out += output[k];
    }
    // A final "." or ".." names a folder: "/a/b/.." becomes "/a/". The test of the last character
    // keeps "/.." from becoming "//".
    if (trailingSlash && !out.empty() && out.back() != '/') out += '/';
    return out;
}

// The parts as written, escapes kept. An unset userInfo means there was no "@"; an empty one means
// nothing stood before it.
struct Authority {
    std::optional<std::string> userInfo;
    std::string host;
    std::optional<int> port;
};

// "me:pw@[::1]:8080" gives the user info "me:pw", the host "::1" and the port 8080.
Authority splitAuthority(std::string_view authority) {
    Authority result;
    // The last "@" separates, so an unescaped one in a password stays in the user info.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        result.userInfo = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    std::string_view hostPort = authority;
    std::size_t colon = std::string_view::npos;
    // Colons inside the brackets belong to the address; only one right after "]" starts a port.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close != std::string_view::npos) {
            result.host = std::string(hostPort.substr(1, close - 1));
            if (close + 1 < hostPort.size() && hostPort[close + 1] == ':') colon = close + 1;
        } else {
            result.host = std::string(hostPort);
        }
    } else {
        colon = hostPort.rfind(':');
        // Without a colon the count is npos, which takes the whole text as the host.
        result.host = std::string(hostPort.substr(0, colon));
    }
    if (colon != std::string_view::npos) {
        const std::string_view digits = hostPort.substr(colon + 1);
        // At most five digits keep std::stoi within range. A port that is empty or not a number is
        // left unset, and the host is still given.
        if (!digits.empty() && digits.size() <= 5 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            result.port = std::stoi(std::string(digits));
    }
    return result;
}

}  // namespace

std::optional<NSURL> NSURL::parse(std::string text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return isAllowed(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    NSURL url;
    std::string_view rest = text;
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(rest[i], i == 0)) return std::nullopt;
    url.scheme_ = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        url.authority_ = std::string(rest.substr(0, slash));
        // The test for npos is needed here: substr with a start past the end throws.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    url.path_ = std::string(rest);
    // Moved only now, because rest is a view into text until the path has been copied.
    url.text_ = std::move(text);
    return url;
}

// Puts back what parse() cut off. A part that is present but empty still writes its delimiter, so
// "x:a?" keeps its "?".
std::string NSURL::build() const {
    std::string out = scheme_ + ":";
    if (authority_) out += "//" + *authority_;
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::optional<NSURL> NSURL::URLWithString(std::string_view text) { return parse(std::string(text)); }

NSURL NSURL::fileURLWithPath(const std::string& path, bool isDirectory) {
    std::string absolute = path;
    // An empty path stands for the current folder.
    if (absolute.empty() || absolute.front() != '/') {
        std::error_code error;
        absolute = (std::filesystem::current_path(error) / path).string();
    }
    if (isDirectory && absolute.back() != '/') absolute += '/';
    static const char* const hex = "0123456789ABCDEF";
    std::string text = "file://";
    for (unsigned char c : absolute) {
        // strchr also finds the terminating zero, so a zero byte has to be ruled out first. "%",
        // "?" and "#" are not in the list and get escaped; otherwise parse() would cut the path at
        // a "?" or "#".
        if (c != 0 && (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c))) {
            text += char(c);
        } else {
            text += '%';
            // A blank, 0x20, becomes "%20".
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    // Dereferenced without a test, as the text has a scheme and characters that isAllowed() takes.
    // An addition to the list above has to keep to that.
    return *parse(std::move(text));
}

std::optional<std::string> NSURL::filePath() const {
    if (!isFileURL()) return std::nullopt;
    auto decoded = stringByRemovingPercentEncoding(path_);
    // An escaped zero byte would end the path early in C file functions, so such a path is
    // refused.
    if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
    return decoded;
}

std::optional<NSURL> NSURL::URLWithString(std::string_view reference, const NSURL& base) {
    if (!std::all_of(reference.begin(), reference.end(), [](char c) { return isAllowed(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    // A reference with a scheme of its own stands alone.
    const std::size_t colon = reference.find(':');
    const std::size_t firstDelimiter = reference.find_first_of("/?#");
    // A colon after the first "/", "?" or "#" is data: "a/b:c" is a relative path.
    if (colon != std::string_view::npos && colon > 0 && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        bool scheme = true;
        for (std::size_t i = 0; i < colon; ++i) scheme = scheme && isSchemeCharacter(reference[i], i == 0);
        if (scheme) {
            auto url = parse(std::string(reference));
            if (!url) return std::nullopt;
            url->path_ = removeDotSegments(url->path_);
            url->text_ = url->build();
            return url;
        }
    }
    NSURL target;
    target.scheme_ = base.scheme_;
    std::string_view rest = reference;
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        target.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    std::optional<std::string> query;
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        target.authority_ = std::string(rest.substr(0, slash));
        target.path_ = removeDotSegments(slash == std::string_view::npos ? std::string_view() : rest.substr(slash));
        target.query_ = query;
    } else {
        target.authority_ = base.authority_;
        if (rest.empty()) {
            target.path_ = base.path_;
            // "#z" alone keeps the base's query, while a query in the reference, even an empty
            // one, replaces it.
            target.query_ = query ? query : base.query_;
        } else {
            if (rest.front() == '/') {
                target.path_ = removeDotSegments(rest);
            } else {
                std::string merged;
                if (base.authority_ && base.path_.empty()) {
                    merged = "/" + std::string(rest);
                } else {
                    // What follows the base's last slash is dropped: "/a/b" with "../c" merges to
                    // "/a/../c", which becomes "/c".
                    const std::size_t lastSlash = base.path_.rfind('/');
                    merged = (lastSlash == std::string::npos ? std::string() : base.path_.substr(0, lastSlash + 1)) +
                             std::string(rest);
                }
                target.path_ = removeDotSegments(merged);
            }
            target.query_ = query;
        }
    }
    target.text_ = target.build();
    return target;
}

// scheme_ keeps the case it was written in; lowering it here lets callers compare with "http" or
// "file".
std::string NSURL::scheme() const {
    std::string out = scheme_;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The host is given as written, neither lower-cased nor percent-decoded.
std::string NSURL::host() const { return authority_ ? splitAuthority(*authority_).host : std::string(); }

std::optional<int> NSURL::port() const { return authority_ ? splitAuthority(*authority_).port : std::nullopt; }

std::optional<std::string> NSURL::user() const {
    if (!authority_) return std::nullopt;
    const auto userInfo = splitAuthority(*authority_).userInfo;
    if (!userInfo) return std::nullopt;
    const std::string name = userInfo->substr(0, userInfo->find(':'));
    // A name whose escapes do not decode is given as written.
    return stringByRemovingPercentEncoding(name).value_or(name);
}

std::optional<std::string> NSURL::password() const {
    if (!authority_) return std::nullopt;
    const auto userInfo = splitAuthority(*authority_).userInfo;
    if (!userInfo) return std::nullopt;
    const std::size_t colon = userInfo->find(':');
    // "me@h" has no password, while "me:@h" has an empty one.
    if (colon == std::string::npos) return std::nullopt;
    const std::string secret = userInfo->substr(colon + 1);
    return stringByRemovingPercentEncoding(secret).value_or(secret);
}

// Trailing slashes are skipped, so "/a/b/" gives "b", and "/" gives itself. Escapes are kept.
std::string NSURL::lastPathComponent() const {
    std::string_view path = path_;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string NSURL::pathExtension() const {
    const std::string last = lastPathComponent();
    const std::size_t dot = last.rfind('.');
    // ".profile" and "a." have no extension; "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return "";
    return last.substr(dot + 1);
}

bool NSURL::hostIsNumericAddress() const {
    const std::string name = host();
    // Sixteen bytes hold an IPv6 address, the larger of the two; only the success of the parse is
    // used.
    unsigned char buffer[16];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}
