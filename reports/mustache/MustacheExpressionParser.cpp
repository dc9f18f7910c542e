/*
 * Turns a tag's text into an expression tree in one left-to-right pass, without recursion. Each
 * character goes to a state machine that builds the expression being read; an opening parenthesis
 * sets that expression aside on a stack as a filter, and a comma or closing parenthesis combines
 * the filter with the argument just read. Success is settled only once the text ends, when the
 * final state and an empty stack tell a complete expression from a cut-off one. Depth is checked
 * as nodes are made, because later walks of the tree, such as evaluation, recurse.
 */
#include "reports/mustache/MustacheExpressionParser.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheFilteredExpression.h"
#include "reports/mustache/MustacheIdentifierExpression.h"
#include "reports/mustache/MustacheImplicitIteratorExpression.h"
#include "reports/mustache/MustacheScopedExpression.h"

namespace {

// What was read last, which decides what may follow. AfterBlank and AfterCall differ on a dot:
// "f(x).b" goes on, while "a .b" is refused.
enum class State { Expect, LeadingDot, Identifier, ScopeDot, AfterBlank, AfterCall };

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isReserved(char c) {
    switch (c) {
    case '#': case '$': case '&': case '/': case '<': case '>': case '^': case '{': case '}': return true;
    default: return false;
    }
}

// The depth counts the nodes on the longest path down the tree: "a" has 1, "a.b" has 2 and
// "f(a.b)" has 3.
struct Node {
    MustacheExpressionPtr expression;
    int depth = 0;
};

enum class Outcome { Parsed, Empty, Invalid, TooDeep };

class Parse {
public:
    explicit Parse(std::string_view content) : content_(content) {}

    Outcome run() {
        for (position_ = 0; position_ < content_.size(); ++position_) {
            const char c = content_[position_];
            if (!step(c)) return outcome_;
        }
        // The text has ended, so an entry still on the stack means an unclosed parenthesis, as in
        // "f(a".
        switch (state_) {
        // Blank text is Empty, but "f(" and "f(a," still wait for an argument and are Invalid.
        case State::Expect: return filters_.empty() ? Outcome::Empty : Outcome::Invalid;
        case State::LeadingDot:
        case State::AfterBlank:
        case State::AfterCall: return filters_.empty() ? Outcome::Parsed : Outcome::Invalid;
        case State::Identifier:
            // No character ended the last name, so it is finished here; position_ now equals the
            // text's size, and the name takes in the last character.
            if (!finish()) return outcome_;
            return filters_.empty() ? Outcome::Parsed : Outcome::Invalid;
        case State::ScopeDot: return Outcome::Invalid;
        }
        return Outcome::Invalid;
    }

    MustacheExpressionPtr result() const { return current_.expression; }

private:
    bool invalid() {
        outcome_ = Outcome::Invalid;
        return false;
    }

    bool checkDepth(int depth) {
        if (depth <= MustacheExpressionParser::maximumDepth) return true;
        outcome_ = Outcome::TooDeep;
        return false;
    }

    void begin() {
        identifierStart_ = position_;
        state_ = State::Identifier;
    }

    // Ends the name that runs from identifierStart_ up to, but not including, position_. With
    // nothing before it the name becomes the root; otherwise it is scoped to current_, so "a.b.c"
    // nests a inside b inside c, with depth 3. The name is copied, so the tree does not point into
    // the tag's text.
    bool finish() {
        std::string identifier(content_.substr(identifierStart_, position_ - identifierStart_));
        if (!current_.expression) {
            current_ = {MustacheIdentifierExpression::expressionWithIdentifier(std::move(identifier)), 1};
            return true;
        }
        if (!checkDepth(current_.depth + 1)) return false;
        current_ = {MustacheScopedExpression::expressionWithBaseExpression(current_.expression, std::move(identifier)),
                    current_.depth + 1};
        return true;
    }

    // Sets the expression just read aside as a filter. The check can fail this early because an
    // application is at least one level deeper than its filter.
    bool call() {
        if (!checkDepth(current_.depth + 1)) return false;
        filters_.push_back(std::move(current_));
        // Clearing current_ makes the argument's first name a new root instead of a member of the
        // filter.
        current_ = {};
        state_ = State::Expect;
        return true;
    }

    // Applies the innermost waiting filter to its last argument. The result becomes current_, so
    // "f(a)(b)" can call it again and "f(a).b" can scope it. An empty stack means an unmatched
    // parenthesis.
    bool close() {
        if (filters_.empty()) return invalid();
        Node filter = std::move(filters_.back());
        filters_.pop_back();
        const int depth = std::max(filter.depth, current_.depth) + 1;
        if (!checkDepth(depth)) return false;
        current_ = {MustacheFilteredExpression::expressionWithFilterExpression(filter.expression, current_.expression, false),
                    depth};
        state_ = State::AfterCall;
        return true;
    }

    // Curries the argument and puts the result back as the waiting filter. For "f(a, b)", f is
    // replaced by f(a) at depth 2, then close() applies that to b at depth 3; only the inner node
    // is marked as curried. A comma outside parentheses is invalid.
    bool next() {
        if (filters_.empty()) return invalid();
        Node filter = std::move(filters_.back());
        filters_.pop_back();
        const int depth = std::max(filter.depth, current_.depth) + 1;
        if (!checkDepth(depth)) return false;
        filters_.push_back(
            {MustacheFilteredExpression::expressionWithFilterExpression(filter.expression, current_.expression, true), depth});
        current_ = {};
        state_ = State::Expect;
        return true;
    }

    bool step(char c) {
        const bool blank = isBlank(c);
        switch (state_) {
        case State::Expect:
            if (blank) return true;
            if (c == '.') {
                current_ = {MustacheImplicitIteratorExpression::expression(), 1};
                state_ = State::LeadingDot;
                return true;
            }
            // Refusing these here rejects "f()" and "f(a,)", and guarantees that close() and
            // next() find an argument in current_.
            if (c == '(' || c == ')' || c == ',' || isReserved(c)) return invalid();
            begin();
            return true;
        case State::LeadingDot:
            if (blank) {
                state_ = State::AfterBlank;
                return true;
            }
            if (c == '(') return call();
            if (c == ')') return close();
            if (c == ',') return next();
            if (c == '.' || isReserved(c)) return invalid();
            // The implicit iterator is already in current_, so finish() scopes the name in ".name"
            // to it.
            begin();
            return true;
        case State::Identifier:
            if (blank) {
                if (!finish()) return false;
                state_ = State::AfterBlank;
                return true;
            }
            if (c == '(') return finish() && call();
            if (c == ')') return finish() && close();
            if (c == ',') return finish() && next();
            if (c == '.') {
                if (!finish()) return false;
                state_ = State::ScopeDot;
            }
            return true;
        case State::ScopeDot:
            if (blank || c == '(' || c == ')' || c == ',' || c == '.' || isReserved(c)) return invalid();
            begin();
            return true;
        case State::AfterBlank:
            if (blank) return true;
            if (c == '(') return call();
            if (c == ')') return close();
            if (c == ',') return next();
            return invalid();
        case State::AfterCall:
            // Blanks keep this state, so "f(a) .b" parses like "f(a).b".
            if (blank) return true;
            if (c == '(') return call();
            if (c == ')') return close();
            if (c == ',') return next();
            if (c == '.') {
                state_ = State::ScopeDot;
                return true;
            }
            return invalid();
        }
        return invalid();
    }

    std::string_view content_;
    std::size_t position_ = 0;
    std::size_t identifierStart_ = 0;
    State state_ = State::Expect;
    Node current_;
    // Filters whose closing parenthesis has not been read yet, innermost last.
    std::vector<Node> filters_;
    Outcome outcome_ = Outcome::Invalid;
};

}  // namespace

MustacheExpressionPtr MustacheExpressionParser::parseExpression(std::string_view content, bool* empty,
                                                                NSError* error) const {
    Parse parse(content);
    const Outcome outcome = parse.run();
    if (outcome == Outcome::Parsed) return parse.result();
    // Written only on failure; a caller that reads it after a success must have set it beforehand.
    if (empty) *empty = outcome == Outcome::Empty;
    if (error) {
        const char* message = outcome == Outcome::Empty     ? "Missing expression"
                              : outcome == Outcome::TooDeep ? "Expression nested too deeply"
                                                            : "Invalid expression";
        *error = mustacheError(MustacheErrorCodeParseError, message);
    }
    return nullptr;
}
