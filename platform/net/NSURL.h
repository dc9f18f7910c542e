#pragma once

// A URL: its text exactly as given, read as scheme, authority, path, query and fragment
// (RFC 3986). Relative references resolve against a base URL as a browser would.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NSURL {
public:
    // std::nullopt for text that is not a URL: a character that may not stand in one
    // (blanks, controls, non-ASCII, quotes, angle brackets...), or no scheme.
    static std::optional<NSURL> URLWithString(std::string_view text);
    // The reference resolved against the base; std::nullopt when the reference is not valid.
    static std::optional<NSURL> URLWithString(std::string_view reference, const NSURL& base);

    // "file://" and the absolute path, its bytes outside the path characters percent-encoded;
    // a folder's URL ends in "/" when `isDirectory`. A relative path is taken from the
    // current folder.
    static NSURL fileURLWithPath(const std::string& path, bool isDirectory = false);
    bool isFileURL() const { return scheme() == "file"; }
    // The decoded path of a file URL; std::nullopt for other URLs and undecodable paths.
    std::optional<std::string> filePath() const;

    const std::string& absoluteString() const { return text_; }
    // Lower-cased scheme ("http").
    std::string scheme() const;
    // Host without brackets around an IPv6 address; "" when there is none.
    std::string host() const;
    std::optional<int> port() const;
    // Decoded user and password of the authority, when given.
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    // The path as written (percent escapes kept); "" when the URL has none.
    const std::string& path() const { return path_; }
    std::optional<std::string> query() const { return query_; }
    std::optional<std::string> fragment() const { return fragment_; }
    // Last path segment and what follows its last "." ("json" for /data/items.json).
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    // Whether the host is an IPv4 or IPv6 literal.
    bool hostIsNumericAddress() const;

    friend bool operator==(const NSURL& a, const NSURL& b) { return a.text_ == b.text_; }

private:
    NSURL() = default;
    static std::optional<NSURL> parse(std::string text);
    std::string build() const;

    std::string text_;
    std::string scheme_;
    std::optional<std::string> authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};
