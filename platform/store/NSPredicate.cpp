/*
 * Parses a one-comparison format string into a predicate and evaluates it against values. Parsing
 * runs left to right through a FormatReader: key, operator, optional bracketed options, then a
 * constant, an argument or a $variable. A variable has to be replaced through one of the copying
 * methods before the predicate can match anything. For CONTAINS the folded form of the constant is
 * kept beside it, and each place that sets the constant must refresh it.
 */
#include "platform/store/NSPredicate.h"

#include <cctype>
#include <cstdlib>

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSException.h"

namespace {

// Marked noreturn so that parsing code can end a branch with it; literal() relies on this to
// finish without a return value.
[[noreturn]] void unparsable(std::string_view format) {
    NSException::raise(NSInvalidArgumentException, "Unable to parse the format string \"" + std::string(format) + "\"");
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

class FormatReader {
public:
    explicit FormatReader(std::string_view format) : format_(format) {}

    void skipSpaces() {
        while (pos_ < format_.size() && std::isspace(static_cast<unsigned char>(format_[pos_]))) ++pos_;
    }
    bool atEnd() {
        skipSpaces();
        return pos_ >= format_.size();
    }
    char peek() { return atEnd() ? '\0' : format_[pos_]; }
    // Consumes the text only on a match. A miss skips nothing but spaces, so callers can try one
    // alternative after another.
    bool take(std::string_view text) {
        skipSpaces();
        if (format_.substr(pos_, text.size()) != text) return false;
        pos_ += text.size();
        return true;
    }
    std::string word() {
        skipSpaces();
        const std::size_t start = pos_;
        // Dots belong to a word, so a key path such as "owner.name" and a number such as 1.5 are
        // each read whole. A minus sign or bracket ends the word, and the result may be empty.
        while (pos_ < format_.size() &&
               (std::isalnum(static_cast<unsigned char>(format_[pos_])) || format_[pos_] == '_' || format_[pos_] == '.'))
            ++pos_;
        return std::string(format_.substr(start, pos_ - start));
    }
    // The caller must have peeked at the opening quote, since the first character is taken as the
    // delimiter unchecked. A backslash makes the next character literal, so \" does not close the
    // string. Reaching the end without a closing quote raises.
    std::string quoted() {
        const char quote = format_[pos_++];
        std::string text;
        while (pos_ < format_.size() && format_[pos_] != quote) {
            if (format_[pos_] == '\\' && pos_ + 1 < format_.size()) ++pos_;
            text += format_[pos_++];
        }
        if (pos_ >= format_.size()) unparsable(format_);
        ++pos_;
        return text;
    }
    std::string_view format() const { return format_; }

private:
    std::string_view format_;
    std::size_t pos_ = 0;
};

// Keywords are tried first, then integer, then real, so 3 stays an integer while 3.5 stops strtoll
// at the dot and falls through to strtod. The empty checks matter because both functions leave end
// on the NUL of an empty word, which would otherwise pass as 0.
Value literal(const std::string& word, std::string_view format) {
    if (equalsIgnoringCase(word, "nil") || equalsIgnoringCase(word, "null")) return Value();
    if (equalsIgnoringCase(word, "YES") || equalsIgnoringCase(word, "TRUE")) return Value(true);
    if (equalsIgnoringCase(word, "NO") || equalsIgnoringCase(word, "FALSE")) return Value(false);
    char* end = nullptr;
    const long long integer = std::strtoll(word.c_str(), &end, 10);
    if (!word.empty() && *end == '\0') return Value(integer);
    const double real = std::strtod(word.c_str(), &end);
    if (!word.empty() && *end == '\0') return Value(real);
    unparsable(format);
}

bool isNumeric(const Value& v) { return v.isNumber(); }

}  // namespace

// A missing value equals only another missing value. Numbers compare across kinds, so integer 1
// equals real 1.0; one double operand is enough to compare both as doubles.
bool predicateValuesEqual(const Value& a, const Value& b) {
    if (a.isNone() || b.isNone()) return a.isNone() && b.isNone();
    if (isNumeric(a) && isNumeric(b)) {
        if (a.isDouble() || b.isDouble()) return a.doubleValue() == b.doubleValue();
        if (a.isUnsigned() || b.isUnsigned()) return a.unsignedValue() == b.unsignedValue() && a.intValue() == b.intValue();
        return a.intValue() == b.intValue();
    }
    if (a.isDate() && b.isDate()) return a.asDate() == b.asDate();
    if (a.isString() && b.isString()) return a.asString() == b.asString();
    return a == b;
}

NSPredicate NSPredicate::predicateWithFormat(std::string_view format, std::initializer_list<Value> arguments) {
    return predicateWithFormat(format, std::vector<Value>(arguments));
}

NSPredicate NSPredicate::predicateWithFormat(std::string_view format, const std::vector<Value>& arguments) {
    FormatReader reader(format);
    NSPredicate predicate;
    predicate.key_ = reader.word();
    if (predicate.key_.empty()) unparsable(format);
    if (equalsIgnoringCase(predicate.key_, "SELF")) predicate.key_ = "SELF";

    // "==" is tried before "=", which would otherwise leave a second "=" to be read as the value.
    // The word operator comes last because word() consumes its input even when it is not
    // "contains".
    if (reader.take("==") || reader.take("=")) {
        predicate.operator_ = Operator::EqualTo;
    } else if (reader.take("!=") || reader.take("<>")) {
        predicate.operator_ = Operator::NotEqualTo;
    } else if (equalsIgnoringCase(reader.word(), "contains")) {
        predicate.operator_ = Operator::Contains;
    } else {
        unparsable(format);
    }
    if (reader.take("[")) {
        const std::string options = reader.word();
        for (char c : options) {
            if (c == 'c') predicate.comparison_.caseInsensitive = true;
            else if (c == 'd') predicate.comparison_.diacriticInsensitive = true;
            else unparsable(format);
        }
        if (!reader.take("]")) unparsable(format);
    }

    std::size_t next = 0;
    // A placeholder counts only outside quotes: in "%@" written with quotes, the quote is met
    // first and the text is taken literally.
    if (reader.take("%@")) {
        if (next >= arguments.size()) unparsable(format);
        predicate.constant_ = arguments[next++];
    } else if (reader.take("$")) {
        predicate.variable_ = reader.word();
        if (predicate.variable_.empty()) unparsable(format);
    } else if (reader.peek() == '"' || reader.peek() == '\'') {
        predicate.constant_ = Value(reader.quoted());
    } else {
        std::string word = reader.word();
        // word() stops at a minus sign, so for -5 it returns nothing; the sign is then taken and
        // joined to the digits that follow.
        if (reader.peek() == '-' && word.empty()) {
            reader.take("-");
            word = "-" + reader.word();
        }
        predicate.constant_ = literal(word, format);
    }
    // Leftover text raises, so a compound such as a == 1 AND b == 2 is rejected rather than cut
    // down to its first comparison.
    if (!reader.atEnd()) unparsable(format);
    // Folded once here rather than for each value tested. With a variable the constant is still
    // empty, and folding waits for the substitution.
    if (predicate.operator_ == Operator::Contains && predicate.constant_.isString())
        predicate.foldedConstant_ = foldForComparison(predicate.constant_.asString(), predicate.comparison_);
    return predicate;
}

NSPredicate NSPredicate::predicateWithSubstitutionVariables(const Dictionary& variables) const {
    NSPredicate copy = *this;
    if (variable_.empty()) return copy;
    copy.constant_ = variables.get(variable_);
    copy.variable_.clear();
    if (copy.operator_ == Operator::Contains && copy.constant_.isString())
        copy.foldedConstant_ = foldForComparison(copy.constant_.asString(), copy.comparison_);
    return copy;
}

NSPredicate NSPredicate::predicateWithConstantValue(Value constant) const {
    NSPredicate copy = *this;
    copy.constant_ = std::move(constant);
    copy.variable_.clear();
    // The earlier constant may have been a folded string and the new one may not be a string, so
    // the old folded text must not survive.
    copy.foldedConstant_.clear();
    if (copy.operator_ == Operator::Contains && copy.constant_.isString())
        copy.foldedConstant_ = foldForComparison(copy.constant_.asString(), copy.comparison_);
    return copy;
}

bool NSPredicate::evaluateWithObject(const Value& object) const {
    if (isSelf()) return matchesValue(object);
    // Without an object there is no key path to follow; the key counts as missing, so key == nil
    // holds.
    if (object.isNone()) return matchesValue(Value());
    return matchesValue(valueForKeyPath(object, key_));
}

bool NSPredicate::matchesValue(const Value& left) const {
    // Tested before the operator, so an unset variable makes even != false instead of comparing
    // against an empty constant.
    if (!variable_.empty()) return false;
    switch (operator_) {
    case Operator::EqualTo: return predicateValuesEqual(left, constant_);
    case Operator::NotEqualTo: return !predicateValuesEqual(left, constant_);
    case Operator::Contains:
        // CONTAINS matches strings only; a missing or numeric operand gives false, not an error.
        if (!left.isString() || !constant_.isString()) return false;
        return containsFolded(left.asString(), foldedConstant_, comparison_);
    }
    return false;
}

std::string NSPredicate::predicateFormat() const {
    std::string text = key_;
    switch (operator_) {
    case Operator::EqualTo: text += " == "; break;
    case Operator::NotEqualTo: text += " != "; break;
    case Operator::Contains:
        text += " CONTAINS";
        if (comparison_.caseInsensitive || comparison_.diacriticInsensitive) {
            text += "[";
            if (comparison_.caseInsensitive) text += "c";
            if (comparison_.diacriticInsensitive) text += "d";
            text += "]";
        }
        text += " ";
        break;
    }
    // An unset variable is printed by name, as in name CONTAINS[cd] $text, because there is no
    // constant to show yet.
    if (!variable_.empty()) return text + "$" + variable_;
    if (constant_.isString()) return text + "\"" + constant_.asString() + "\"";
    if (constant_.isNone()) return text + "nil";
    return text + constant_.description();
}
