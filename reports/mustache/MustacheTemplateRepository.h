#pragma once

// Where templates come from: a name becomes a template ID and a text through the data source,
// the text is compiled with the repository's configuration, and the templates made by name
// are cached by ID for the life of the repository. Partial names are resolved relative to
// the ID of the template that names them.
//
// Variants read from a folder, a file URL, the application bundle or a dictionary of texts;
// each is its own data source. A plain repository asks its data source, if any.
//
// One repository serves several threads: a look-up by name holds the repository's lock for the
// whole compilation, partials included, and strings compiled outside it take the lock for each
// partial they name. The templates it made render anywhere, as they no longer need it.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSStringEncoding.h"
#include "reports/mustache/MustacheAST.h"

class MustacheConfiguration;
class MustacheTemplate;
class MustacheTemplateRepository;
class NSBundle;
class NSError;

class MustacheTemplateRepositoryDataSource {
public:
    virtual ~MustacheTemplateRepositoryDataSource() = default;
    // The template ID of a name (relative to the template naming it); Nil when none.
    virtual Value templateIDForName(MustacheTemplateRepository& repository, const std::string& name,
                                    const Value& baseTemplateID) = 0;
    // The text of a template; std::nullopt, possibly with an error, when there is none.
    virtual std::optional<std::string> templateStringForTemplateID(MustacheTemplateRepository& repository,
                                                                   const Value& templateID, NSError* error) = 0;
};

class MustacheTemplateRepository : public Object {
public:
    MustacheTemplateRepository();

    // A repository without a data source: it compiles strings; names are not found.
    static std::shared_ptr<MustacheTemplateRepository> templateRepository();
    // Files "<folder>/<name>.<extension>"; partial names resolve from the including file's folder.
    // The three file variants read their texts in `encoding`.
    static std::shared_ptr<MustacheTemplateRepository> templateRepositoryWithDirectory(
        const std::string& directoryPath, const std::string& templateExtension = "mustache",
        NSStringEncoding encoding = NSUTF8StringEncoding);
    // The same over a file URL ("file:///t").
    static std::shared_ptr<MustacheTemplateRepository> templateRepositoryWithBaseURL(
        const std::string& baseURL, const std::string& templateExtension = "mustache",
        NSStringEncoding encoding = NSUTF8StringEncoding);
    // Resources of a bundle (the main bundle when none is given), in its flat namespace.
    static std::shared_ptr<MustacheTemplateRepository> templateRepositoryWithBundle(
        const NSBundle* bundle, const std::string& templateExtension = "mustache",
        NSStringEncoding encoding = NSUTF8StringEncoding);
    // Template texts by name. Raises NSInvalidArgumentException "Template is not a string: ..."
    // for a value that is not a string.
    static std::shared_ptr<MustacheTemplateRepository> templateRepositoryWithDictionary(const Dictionary& partials);

    // The configuration may be changed in place until the first compilation locks it.
    MustacheConfiguration& configuration() { return *configuration_; }
    // Stores a copy. Raises NSGenericException "<repository> was mutated after template
    // compilation" once a template has been compiled.
    void setConfiguration(const MustacheConfiguration& configuration);

    MustacheTemplateRepositoryDataSource* dataSource() const { return dataSource_; }
    // Not owned.
    void setDataSource(MustacheTemplateRepositoryDataSource* dataSource) { dataSource_ = dataSource; }

    std::shared_ptr<MustacheTemplate> templateNamed(const std::string& name, NSError* error);
    std::shared_ptr<MustacheTemplate> templateNamed(const std::string& name, const Value& baseTemplateID, NSError* error);
    // Compiled with no template ID and not cached.
    std::shared_ptr<MustacheTemplate> templateFromString(const std::optional<std::string>& templateString, NSError* error);
    std::optional<MustacheAST> ASTFromString(const std::optional<std::string>& templateString, const Value& templateID,
                                             NSError* error);

protected:
    // The variants answer these themselves; the plain repository asks its data source.
    virtual Value templateIDForName(const std::string& name, const Value& baseTemplateID);
    virtual std::optional<std::string> templateStringForTemplateID(const Value& templateID, NSError* error);

    // Reads a whole file in the encoding; the read error goes to the slot, also for bytes the
    // encoding cannot read.
    static std::optional<std::string> contentsOfFile(const std::string& path, NSStringEncoding encoding, NSError* error);

private:
    static std::string cacheKey(const Value& templateID);

    std::shared_ptr<MustacheConfiguration> configuration_;
    MustacheTemplateRepositoryDataSource* dataSource_ = nullptr;
    // Every thread that asks this repository for a template by name meets here, and so does
    // each partial look-up of a string compiled from it. (The PDF report compiles on the main
    // queue through a repository of its own, so there only one thread comes; a repository
    // shared by workers is served one compilation at a time.) It guards the cache and keeps a
    // half-compiled template from other threads until its compilation is over; recursive, as a
    // compilation asks again on its own thread for each partial it names.
    std::recursive_mutex lock_;
    // Every template made by name, from the moment its compilation starts.
    std::unordered_map<std::string, std::shared_ptr<MustacheTemplate>> templateForTemplateID_;
};
