/*
 * Finds, reads, compiles and caches templates by ID, and makes the repositories for directories,
 * base URLs, bundles and dictionaries. A name becomes a template ID, the ID becomes text, and
 * ASTFromString turns the text into components that fill a MustacheTemplate. The cache holds a
 * template from before its parsing starts, which is what lets partials include each other in a
 * loop. The first compilation locks the configuration, so it has to be set before that.
 */
#include "reports/mustache/MustacheTemplateRepository.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheCompiler.h"
#include "reports/mustache/MustacheConfiguration.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheParser.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/mustache/MustacheTemplateRepositoryBaseURL.h"
#include "reports/mustache/MustacheTemplateRepositoryBundle.h"
#include "reports/mustache/MustacheTemplateRepositoryDirectory.h"
#include "reports/mustache/MustacheTemplateRepositoryPartialsDictionary.h"

// Works on a copy of the default configuration, so locking it after a compilation does not lock
// the shared default.
MustacheTemplateRepository::MustacheTemplateRepository()
    : configuration_(std::make_shared<MustacheConfiguration>(*MustacheConfiguration::defaultConfiguration())) {}

std::shared_ptr<MustacheTemplateRepository> MustacheTemplateRepository::templateRepository() {
    return std::make_shared<MustacheTemplateRepository>();
}

std::shared_ptr<MustacheTemplateRepository> MustacheTemplateRepository::templateRepositoryWithDirectory(
    const std::string& directoryPath, const std::string& templateExtension, NSStringEncoding encoding) {
    return std::make_shared<MustacheTemplateRepositoryDirectory>(directoryPath, templateExtension, encoding);
}

std::shared_ptr<MustacheTemplateRepository> MustacheTemplateRepository::templateRepositoryWithBaseURL(
    const std::string& baseURL, const std::string& templateExtension, NSStringEncoding encoding) {
    return std::make_shared<MustacheTemplateRepositoryBaseURL>(baseURL, templateExtension, encoding);
}

std::shared_ptr<MustacheTemplateRepository> MustacheTemplateRepository::templateRepositoryWithBundle(
    const NSBundle* bundle, const std::string& templateExtension, NSStringEncoding encoding) {
    return std::make_shared<MustacheTemplateRepositoryBundle>(bundle, templateExtension, encoding);
}

std::shared_ptr<MustacheTemplateRepository> MustacheTemplateRepository::templateRepositoryWithDictionary(
    const Dictionary& partials) {
    return std::make_shared<MustacheTemplateRepositoryPartialsDictionary>(partials);
}

// The lock is set by ASTFromString even when the parsing then fails, so a failed compilation also
// ends the time for changes. Templates already filled keep the base context they were given.
void MustacheTemplateRepository::setConfiguration(const MustacheConfiguration& configuration) {
    if (configuration_->isLocked())
        NSException::raise(NSGenericException, description() + " was mutated after template compilation");
    configuration_ = std::make_shared<MustacheConfiguration>(configuration);
}

// String IDs are used as they are and others by their description, so distinct IDs must not share
// a description or they would share one cached template.
std::string MustacheTemplateRepository::cacheKey(const Value& templateID) {
    return templateID.isString() ? templateID.asString() : templateID.description();
}

Value MustacheTemplateRepository::templateIDForName(const std::string& name, const Value& baseTemplateID) {
    // Without a data source the ID is nil, which templateNamed reports as a template not found.
    return dataSource_ ? dataSource_->templateIDForName(*this, name, baseTemplateID) : Value();
}

std::optional<std::string> MustacheTemplateRepository::templateStringForTemplateID(const Value& templateID, NSError* error) {
    return dataSource_ ? dataSource_->templateStringForTemplateID(*this, templateID, error) : std::nullopt;
}

std::shared_ptr<MustacheTemplate> MustacheTemplateRepository::templateNamed(const std::string& name, NSError* error) {
    return templateNamed(name, Value(), error);
}

std::shared_ptr<MustacheTemplate> MustacheTemplateRepository::templateNamed(const std::string& name,
                                                                            const Value& baseTemplateID, NSError* error) {
    // The mutex is recursive because the compiler is given this repository and may ask it for
    // partials on the same thread while an outer template is still compiling.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const NSError notFound = mustacheError(MustacheErrorCodeTemplateNotFound, "No such template: `" + name + "`");

    const Value templateID = templateIDForName(name, baseTemplateID);
    if (templateID.isNil()) {
        reportMustacheError(notFound, error);
        return nullptr;
    }
    const std::string key = cacheKey(templateID);
    // The cached template may be one still being compiled further up the call stack; its
    // isCompiled() is then false and its components are empty.
    if (auto cached = templateForTemplateID_.find(key); cached != templateForTemplateID_.end()) return cached->second;

    // Kept apart from the caller's error so that a missing text without a reason can be told from
    // a read failure and reported as not found.
    NSError readError;
    std::optional<std::string> text = templateStringForTemplateID(templateID, &readError);
    if (!text) {
        reportMustacheError(hasError(readError) ? readError : notFound, error);
        return nullptr;
    }

    auto result = std::make_shared<MustacheTemplate>();
    // Must come before the parsing: a template that includes itself then finds this entry, where
    // otherwise it would read and compile itself again without end.
    templateForTemplateID_[key] = result;
    std::optional<MustacheAST> ast = ASTFromString(text, templateID, error);
    if (!ast) {
        // Without this the unfilled template would stay cached and later requests would get it as
        // a success; now they read and compile again.
        templateForTemplateID_.erase(key);
        return nullptr;
    }
    // Fills the object already in the cache instead of making another, so partials that met it
    // during compilation refer to the finished template.
    result->fill(std::move(ast->templateComponents()), ast->contentType(), configuration_->baseContext());
    return result;
}

std::shared_ptr<MustacheTemplate> MustacheTemplateRepository::templateFromString(const std::optional<std::string>& templateString,
                                                                                 NSError* error) {
    // A template made from text has no ID, so it is not cached and the same text is compiled anew
    // on each call.
    std::optional<MustacheAST> ast = ASTFromString(templateString, Value(), error);
    if (!ast) return nullptr;
    auto result = std::make_shared<MustacheTemplate>();
    result->fill(std::move(ast->templateComponents()), ast->contentType(), configuration_->baseContext());
    return result;
}

std::optional<MustacheAST> MustacheTemplateRepository::ASTFromString(const std::optional<std::string>& templateString,
                                                                     const Value& templateID, NSError* error) {
    // Locked before the compiler and parser read it, so that templates of one repository, which
    // may include each other, share the same settings.
    configuration_->lock();
    MustacheCompiler compiler(*configuration_);
    // Requires the repository to be owned by a shared pointer, as the factory methods ensure.
    compiler.setTemplateRepository(std::static_pointer_cast<MustacheTemplateRepository>(shared_from_this()));
    compiler.setBaseTemplateID(templateID);
    MustacheParser parser(*configuration_);
    // The parser reports to the compiler, so this link must exist before the parsing starts. The
    // outcome, components or error, is then collected from the compiler, not from the parser.
    parser.setDelegate(&compiler);
    parser.parseTemplateString(templateString, templateID);
    return compiler.ASTReturningError(error);
}

std::optional<std::string> MustacheTemplateRepository::contentsOfFile(const std::string& path, NSStringEncoding encoding,
                                                                   NSError* error) {
    auto failure = [&](std::int64_t code, const std::string& description) -> std::optional<std::string> {
        if (error)
            *error = NSError("NSCocoaErrorDomain", code,
                             Dictionary{{NSLocalizedDescriptionKey, Value(description)}, {NSFilePathErrorKey, Value(path)}});
        return std::nullopt;
    };
    const std::string file = "The file \u201c" + path + "\u201d couldn\u2019t be opened";
    std::error_code status;
    // The error_code overload returns false instead of throwing. Directories fail here too, with
    // the same code as a missing file.
    if (!std::filesystem::is_regular_file(path, status)) return failure(260, file + " because there is no such file.");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Inserting a stream buffer that yields no characters sets the failure bit on `bytes`, not on
    // `in`, so an empty file lands in this branch as well as a failed open.
    if (!in || !(bytes << in.rdbuf())) {
        // An empty file reads as no characters, which is not a failure.
        if (in && in.peek() == std::char_traits<char>::eof()) return std::string();
        return failure(256, file + ".");
    }
    const std::string contents = bytes.str();
    std::optional<std::string> text =
        stringFromBytes(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size(), encoding);
    // The bytes were read but do not fit the encoding when this is empty; the error below names
    // the encoding if it has a name.
    if (text) return text;
    const std::string encodingName = localizedNameOfStringEncoding(encoding);
    if (encodingName.empty())
        return failure(264, file + " because the text encoding of its contents can\u2019t be determined.");
    return failure(261, file + " using text encoding " + encodingName + ".");
}
