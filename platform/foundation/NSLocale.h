#pragma once

// A locale named by its identifier ("en_US", "de_DE", "en_US_POSIX"). Formatters take one;
// "en_US_POSIX" is the fixed locale for wire and file formats that must not follow the user.

#include <optional>
#include <string>

class NSLocale {
public:
    // An unknown identifier still makes a locale: it falls back to the root data, as the
    // platform's does.
    explicit NSLocale(std::string identifier);

    // The injected locale when one is set, else the one the environment names (LC_ALL, LANG;
    // "C" and "POSIX" give "en_US_POSIX").
    static NSLocale currentLocale();
    // Tests pin it; std::nullopt returns to the environment's.
    static void setCurrentLocale(std::optional<NSLocale> locale);

    const std::string& localeIdentifier() const { return identifier_; }
    // "en", "de"; "" when the identifier names none.
    std::string languageCode() const;
    // "US", "DE"; "" when the identifier names none.
    std::string countryCode() const;

    // The locale's currency symbol ("$", "€"), code ("USD"), and number separators.
    std::string currencySymbol() const;
    std::string currencyCode() const;
    std::string decimalSeparator() const;
    std::string groupingSeparator() const;

    friend bool operator==(const NSLocale& a, const NSLocale& b) { return a.identifier_ == b.identifier_; }

private:
    std::string identifier_;
};
