/*
 * Answers a locale's codes and symbols by asking ICU on each call, since an NSLocale stores only
 * its identifier. The symbol getters share symbol(), which reads one entry of ICU's
 * DecimalFormatSymbols. The current locale is the one pinned through setCurrentLocale() or,
 * without one, ICU's default.
 */
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/ICUConversion.h"

#include <mutex>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>

namespace {

// Guards the injected current locale; formatters on any thread read it.
std::mutex currentMutex;
std::optional<NSLocale> injectedLocale;

std::string symbol(const std::string& identifier, icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(identifier.c_str()), status);
    // Falling back to root data is only a warning in ICU, so an unknown identifier still gets
    // symbols; a real failure gives "".
    if (U_FAILURE(status)) return "";
    return utf8(symbols.getSymbol(which));
}

}  // namespace

NSLocale::NSLocale(std::string identifier) : identifier_(std::move(identifier)) {}

NSLocale NSLocale::currentLocale() {
    {
        std::lock_guard lock(currentMutex);
        // The copy is made while the lock is held, so a setCurrentLocale() on another thread
        // cannot replace it halfway.
        if (injectedLocale) return *injectedLocale;
    }
    return NSLocale(icu::Locale::getDefault().getName());
}

void NSLocale::setCurrentLocale(std::optional<NSLocale> locale) {
    std::lock_guard lock(currentMutex);
    injectedLocale = std::move(locale);
}

std::string NSLocale::languageCode() const { return icu::Locale(identifier_.c_str()).getLanguage(); }

std::string NSLocale::countryCode() const { return icu::Locale(identifier_.c_str()).getCountry(); }

std::string NSLocale::currencySymbol() const { return symbol(identifier_, icu::DecimalFormatSymbols::kCurrencySymbol); }

std::string NSLocale::currencyCode() const {
    return symbol(identifier_, icu::DecimalFormatSymbols::kIntlCurrencySymbol);
}

std::string NSLocale::decimalSeparator() const {
    return symbol(identifier_, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}

std::string NSLocale::groupingSeparator() const {
    return symbol(identifier_, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}
