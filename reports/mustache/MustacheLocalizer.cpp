/*
 * Translates single values by direct lookup and whole sections by rendering their content twice.
 * During a section the localizer adds itself as tag delegate: the first pass puts a placeholder
 * where each variable goes, which yields the lookup key, and the second collects the rendered
 * values that fill the translation. Whether formatArguments_ holds a list tells the delegate
 * methods which pass is running, so it must be reset before the first pass and set before the
 * second.
 */
#include "reports/mustache/MustacheLocalizer.h"

#include <fstream>
#include <sstream>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSBundle.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheTag.h"

namespace {

constexpr std::string_view placeholder = "MustacheLocalizerValuePlaceholder";

// Replaced text is not searched again. The searched text must not be empty, or the loop would not
// advance.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
        result.append(text, start, found - start);
        result += to;
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

}  // namespace

// namedTable reads bundle_ and tableName_, so both must stay declared before table_ in the class.
// The bundle is kept as a plain pointer and must outlive the localizer.
MustacheLocalizer::MustacheLocalizer(const NSBundle* bundle, std::optional<std::string> tableName)
    : bundle_(bundle ? bundle : &NSBundle::mainBundle()), tableName_(std::move(tableName)), table_(namedTable()) {}

Dictionary MustacheLocalizer::namedTable() const {
    if (!tableName_) return {};
    const auto path = bundle_->pathForResource(*tableName_, "json", "Strings");
    // A missing file, or JSON that is not a dictionary, leaves the table empty, and each key then
    // translates to itself.
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Value parsed = Value::fromJSON(text.str());
    return parsed.isDictionary() ? parsed.asDictionary() : Dictionary();
}

std::string MustacheLocalizer::localizedStringForKey(const std::string& key) const {
    if (!tableName_) return LocalizedStrings::getLocalizedString(key);
    const Value& entry = table_.get(key);
    // An entry that is not a string counts as missing.
    return entry.isString() ? entry.asString() : key;
}

// Walks the format once, so a "%" inside an inserted value is not read as a sequence. The count
// for "%@" is separate from numbered places: "%2$@ %@" with a and b gives "b a".
std::string MustacheLocalizer::stringWithFormat(std::string_view format, const std::vector<std::string>& arguments) {
    std::string result;
    result.reserve(format.size());
    std::size_t next = 0;
    auto argument = [&](std::size_t index) -> const std::string* {
        return index < arguments.size() ? &arguments[index] : nullptr;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const char after = format[i + 1];
        if (after == '%') {
            result += '%';
            ++i;
        } else if (after == '@') {
            if (const std::string* value = argument(next)) result += *value;
            // Advances even when the value is missing, so every "%@" uses up one position.
            ++next;
            ++i;
        } else if (after >= '1' && after <= '9') {
            // "%n$@": the n-th value.
            std::size_t j = i + 1;
            std::size_t position = 0;
            // The limit stops after six digits, which keeps the number from overflowing. With a
            // longer number the next character is a digit, not "$", and the text is copied as it
            // stands.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && position < 100000)
                position = position * 10 + std::size_t(format[j++] - '0');
            if (j + 1 < format.size() && format[j] == '$' && format[j + 1] == '@') {
                if (const std::string* value = argument(position - 1)) result += *value;
                // Leaves i on the "@", which the loop then steps over.
                i = j + 1;
            } else {
                // Just the "%" is copied; the digits after it follow as ordinary characters in the
                // next rounds.
                result += c;
            }
        } else {
            result += c;
        }
    }
    return result;
}

Value MustacheLocalizer::transformedValue(const Value& value) const {
    // An absent value stays absent, while null becomes an empty text; neither is looked up.
    if (value.isNil()) return Value();
    if (value.isNull()) return Value(std::string());
    return Value(localizedStringForKey(value.isString() ? value.asString() : value.description()));
}

std::optional<std::string> MustacheLocalizer::renderForMustacheTag(const MustacheTag& tag,
                                                                   const std::shared_ptr<MustacheContext>& context,
                                                                   bool* HTMLSafe, NSError* error) const {
    formatArguments_.reset();
    // The delegate callbacks are not const, hence the cast. The localizer must be owned by a
    // shared_ptr for this to work.
    auto self = std::const_pointer_cast<Object>(shared_from_this());
    const std::shared_ptr<MustacheContext> localizing = context->contextByAddingTagDelegate(Value(self));

    // First pass: the text with a placeholder where each value goes.
    std::optional<std::string> localizable = tag.renderContentWithContext(localizing, HTMLSafe, error);
    if (!localizable) return std::nullopt;

    // Second pass: the values themselves, as they render.
    formatArguments_.emplace();
    NSError secondPassError;
    // The HTML flag was already filled by the first pass. Errors go to a local first, and a
    // missing result without an error does not end the rendering.
    if (!tag.renderContentWithContext(localizing, nullptr, &secondPassError) && hasError(secondPassError)) {
        formatArguments_.reset();
        reportMustacheError(secondPassError, error);
        return std::nullopt;
    }
    // Taken out before the state is reset, so the localizer holds nothing over to its next
    // section.
    std::vector<std::string> arguments = std::move(*formatArguments_);
    formatArguments_.reset();

    // Without variables the text is the key as written: "100%" is looked up with its single "%",
    // and the translation skips the formatter.
    if (arguments.empty()) return localizedStringForKey(*localizable);
    std::string key = std::move(*localizable);
    // Percent signs are doubled before the placeholders become "%@", or those would be doubled
    // too. "50% of {{n}}" gives the key "50%% of %@"; with no translation and n rendered as 8, the
    // formatter returns "50% of 8".
    replaceAll(key, "%", "%%");
    replaceAll(key, placeholder, "%@");
    return stringWithFormat(localizedStringForKey(key), arguments);
}

Value MustacheLocalizer::mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) {
    // Sections keep their real object in both passes, so that their content is chosen by the data
    // and not by the placeholder.
    if (tag.type() == MustacheTagTypeVariable && !formatArguments_) return Value(std::string(placeholder));
    return object;
}

void MustacheLocalizer::mustacheTagDidRenderObject(const MustacheTag& tag, const Value&, const std::string& rendering) {
    // Values are added in rendering order, which is the order of the placeholders in the key.
    if (tag.type() == MustacheTagTypeVariable && formatArguments_) formatArguments_->push_back(rendering);
}
