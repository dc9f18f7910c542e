#pragma once

// How template text is compiled and where rendering starts: the content type of templates
// that say nothing themselves, the tag delimiters, and the base context. A repository's
// configuration is locked by its first compilation; changing it afterwards raises.

#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheContentType.h"

class MustacheContext;

class MustacheConfiguration : public Object {
public:
    // Content type HTML, delimiters "{{" and "}}", a base context holding the standard library.
    MustacheConfiguration();
    // A copy is unlocked and shares the base context.
    MustacheConfiguration(const MustacheConfiguration& other);
    MustacheConfiguration& operator=(const MustacheConfiguration& other) = delete;

    // The process-wide configuration new repositories copy; never locked by the engine.
    static const std::shared_ptr<MustacheConfiguration>& defaultConfiguration();
    static std::shared_ptr<MustacheConfiguration> configuration() { return std::make_shared<MustacheConfiguration>(); }

    MustacheContentType contentType() const { return contentType_; }
    void setContentType(MustacheContentType contentType);
    const std::string& tagStartDelimiter() const { return tagStartDelimiter_; }
    // Raises NSInvalidArgumentException "Invalid tagStartDelimiter:" for an empty delimiter.
    void setTagStartDelimiter(const std::string& delimiter);
    const std::string& tagEndDelimiter() const { return tagEndDelimiter_; }
    void setTagEndDelimiter(const std::string& delimiter);
    const std::shared_ptr<MustacheContext>& baseContext() const { return baseContext_; }
    // Raises NSInvalidArgumentException "Invalid baseContext:nil" without a context.
    void setBaseContext(std::shared_ptr<MustacheContext> context);
    void extendBaseContextWithObject(const Value& object);
    void extendBaseContextWithProtectedObject(const Value& object);
    void extendBaseContextWithTagDelegate(const Value& tagDelegate);

    // Every compilation locks it, also compilations on several threads from one repository.
    bool isLocked() const { return locked_.load(std::memory_order_acquire); }
    void lock() { locked_.store(true, std::memory_order_release); }

private:
    // Raises NSGenericException "<configuration> was mutated after template compilation".
    void assertNotLocked() const;

    MustacheContentType contentType_ = MustacheContentTypeHTML;
    std::string tagStartDelimiter_ = "{{";
    std::string tagEndDelimiter_ = "}}";
    std::shared_ptr<MustacheContext> baseContext_;
    std::atomic<bool> locked_{false};
};
