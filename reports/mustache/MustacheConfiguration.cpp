/*
 * Creates configurations and guards their setters. Each setter tests the lock first, and those for
 * delimiters and the base context then test their argument, so a refused change leaves the old
 * value in place. The extend methods derive a new base context from the current one and store it
 * through setBaseContext, which applies the same tests.
 */
#include "reports/mustache/MustacheConfiguration.h"

#include "platform/foundation/NSException.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheContext.h"

MustacheConfiguration::MustacheConfiguration() : baseContext_(MustacheContext::contextWithObject(Mustache::standardLibrary())) {}

// The lock flag is left out so that it starts as false; a field added to the class has to be added
// here by hand.
MustacheConfiguration::MustacheConfiguration(const MustacheConfiguration& other)
    : Object(), contentType_(other.contentType_), tagStartDelimiter_(other.tagStartDelimiter_),
      tagEndDelimiter_(other.tagEndDelimiter_), baseContext_(other.baseContext_) {}

const std::shared_ptr<MustacheConfiguration>& MustacheConfiguration::defaultConfiguration() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::shared_ptr<MustacheConfiguration> configuration = std::make_shared<MustacheConfiguration>();
    return configuration;
}

void MustacheConfiguration::assertNotLocked() const {
    if (isLocked()) NSException::raise(NSGenericException, description() + " was mutated after template compilation");
}

void MustacheConfiguration::setContentType(MustacheContentType contentType) {
    assertNotLocked();
    contentType_ = contentType;
}

void MustacheConfiguration::setTagStartDelimiter(const std::string& delimiter) {
    assertNotLocked();
    if (delimiter.empty()) NSException::raise(NSInvalidArgumentException, "Invalid tagStartDelimiter:" + delimiter);
    tagStartDelimiter_ = delimiter;
}

void MustacheConfiguration::setTagEndDelimiter(const std::string& delimiter) {
    assertNotLocked();
    if (delimiter.empty()) NSException::raise(NSInvalidArgumentException, "Invalid tagEndDelimiter:" + delimiter);
    tagEndDelimiter_ = delimiter;
}

void MustacheConfiguration::setBaseContext(std::shared_ptr<MustacheContext> context) {
    assertNotLocked();
    if (!context) NSException::raise(NSInvalidArgumentException, "Invalid baseContext:nil");
    baseContext_ = std::move(context);
}

void MustacheConfiguration::extendBaseContextWithObject(const Value& object) {
    // Copies of this configuration that share the old base context don't see the added object.
    setBaseContext(baseContext_->contextByAddingObject(object));
}

void MustacheConfiguration::extendBaseContextWithProtectedObject(const Value& object) {
    setBaseContext(baseContext_->contextByAddingProtectedObject(object));
}

void MustacheConfiguration::extendBaseContextWithTagDelegate(const Value& tagDelegate) {
    setBaseContext(baseContext_->contextByAddingTagDelegate(tagDelegate));
}
