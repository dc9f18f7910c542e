#pragma once

// A condition on a record or a value: one comparison of a key (or SELF) with a constant or a
// substitution variable, as the saved-connection lists use them:
//
//     NSPredicate::predicateWithFormat("type == %@", {7})
//     NSPredicate::predicateWithFormat("SELF contains[cd] %@", {"sql"})
//     NSPredicate::predicateWithFormat("type == $TYPE")      // a template's variable
//
// Operators: == (or =), != and contains; [c] ignores case, [d] diacritics. The right side is
// %@ (the next argument), $NAME, a quoted text, a number, YES/NO/TRUE/FALSE or nil/NULL.
// A format outside this grammar raises NSInvalidArgumentException, as the platform does for
// a format it cannot parse.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/StringSearch.h"

class NSPredicate {
public:
    enum class Operator { EqualTo, NotEqualTo, Contains };

    static NSPredicate predicateWithFormat(std::string_view format, std::initializer_list<Value> arguments = {});
    static NSPredicate predicateWithFormat(std::string_view format, const std::vector<Value>& arguments);

    // The key path on the left; "SELF" for the evaluated object itself.
    const std::string& leftKeyPath() const { return key_; }
    bool isSelf() const { return key_ == "SELF"; }
    Operator predicateOperator() const { return operator_; }
    TextComparison comparison() const { return comparison_; }
    // The constant on the right (Nil for nil); meaningless while a variable is unsubstituted.
    const Value& constantValue() const { return constant_; }
    // The variable's name without "$"; empty when the right side is a constant.
    const std::string& variableName() const { return variable_; }

    // A copy with the variable replaced by its value in `variables` (a missing variable reads
    // as nil).
    NSPredicate predicateWithSubstitutionVariables(const Dictionary& variables) const;
    // A copy comparing with `constant` instead (the store passes the constant in the
    // attribute's kind, so that memory and the file compare alike).
    NSPredicate predicateWithConstantValue(Value constant) const;

    // SELF is the value itself; a key is read with key-value coding. An unsubstituted
    // variable never matches.
    bool evaluateWithObject(const Value& object) const;
    // The comparison of an already read left value with the right side.
    bool matchesValue(const Value& left) const;

    // The predicate written back as a format ("type == 7", "SELF CONTAINS[cd] \"sql\"").
    std::string predicateFormat() const;

private:
    NSPredicate() = default;

    std::string key_;
    Operator operator_ = Operator::EqualTo;
    TextComparison comparison_;
    Value constant_;
    std::string variable_;
    // The folded right side of a contains, made once.
    std::u16string foldedConstant_;
};

// Equality as predicates see it: numbers by value (YES equals 1), texts by their characters,
// nil equals only nil (or null).
bool predicateValuesEqual(const Value& a, const Value& b);
