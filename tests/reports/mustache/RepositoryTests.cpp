/*
 * Tests where templates come from and how they are compiled, cached and shared: dictionaries,
 * directories, base URLs, bundles and a data source written for one test. The file-based tests
 * write small templates into a temporary folder, load them by name or path and compare the
 * rendering or the error. A repository is expected to hold one compiled object per name, which the
 * self-inclusion and thread tests depend on. Tests that use the main bundle point it at their own
 * folder and put the saved path back at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <thread>
#include <vector>

#include "MustacheTestSupport.h"
#include "tests/support/TemporaryDirectory.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheConfiguration.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheTemplateReference.h"
#include "reports/mustache/MustacheTemplateRepository.h"
#include "reports/mustache/MustacheTemplateRepositoryDirectory.h"

namespace {

// Missing parent folders are created first, so a nested name can be written directly. Binary mode
// keeps the bytes as given, which the encoding test needs.
void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The page must not be null, so callers check it before they come here.
std::string rendered(const std::shared_ptr<MustacheTemplate>& page, const Value& data = Value()) {
    NSError error;
    auto text = page->renderObject(data, &error);
    return text ? *text : "error: " + error.localizedDescription();
}

}  // namespace

TEST(MustacheTemplateRepository, DirectoryNamesResolveFromTheIncludingTemplate) {
    // Only paths are worked out here, so the folder /t does not have to exist.
    const MustacheTemplateRepositoryDirectory repository("/t", "mustache");
    EXPECT_EQ(repository.pathForName("a", ""), "/t/a.mustache");
    // The second argument is the path of the including template, and the search starts in its
    // folder: b asked for from /t/x/y.mustache is /t/x/b.mustache.
    EXPECT_EQ(repository.pathForName("b", "/t/x/y.mustache"), "/t/x/b.mustache");
    EXPECT_EQ(repository.pathForName("../c", "/t/x/y.mustache"), "/t/c.mustache");
    // A leading slash means the root of the repository, not that of the file system.
    EXPECT_EQ(repository.pathForName("/d", "/t/x/y.mustache"), "/t/d.mustache");
    // A name with nothing in it, or nothing after the slash, gives an empty path and not one made
    // of the extension alone.
    EXPECT_EQ(repository.pathForName("", ""), "");
    EXPECT_EQ(repository.pathForName("/", ""), "");
}

TEST(MustacheTemplateRepository, DirectoryTemplatesIncludeTheirNeighbours) {
    TemporaryDirectory folder;
    write(folder.path() / "page.mustache", "[{{>parts/head}}]");
    // The way up with ../ starts from parts, the folder of this partial, and not from that of the
    // page.
    write(folder.path() / "parts/head.mustache", "{{title}}/{{>../footer}}");
    write(folder.path() / "footer.mustache", "end");
    auto repository = MustacheTemplateRepository::templateRepositoryWithDirectory(folder.string());
    NSError error;
    auto page = repository->templateNamed("page", &error);
    ASSERT_TRUE(page) << error.localizedDescription();
    EXPECT_EQ(rendered(page, Value::dictionary({{"title", "T"}})), "[T/end]");
    // One compiled object per name.
    EXPECT_EQ(repository->templateNamed("page", nullptr), page);

    EXPECT_FALSE(repository->templateNamed("absent", &error));
    // An absent file is reported in the Cocoa error domain, while the empty name below gets the
    // not-found code of Mustache itself.
    EXPECT_EQ(error.domain(), "NSCocoaErrorDomain");
    EXPECT_FALSE(repository->templateNamed("", &error));
    EXPECT_EQ(error.localizedDescription(), "No such template: ``");
    EXPECT_EQ(error.code(), MustacheErrorCodeTemplateNotFound);
}

TEST(MustacheTemplateRepository, FilesWithoutExtensionFindPartialsWithoutExtension) {
    TemporaryDirectory folder;
    write(folder.path() / "page", "{{>part}}");
    write(folder.path() / "part", "bare");
    write(folder.path() / "part.mustache", "extended");
    NSError error;
    // Both part and part.mustache exist, and the missing extension of the page decides that the
    // first one is taken.
    auto page = MustacheTemplate::templateFromContentsOfFile((folder.path() / "page").string(), &error);
    ASSERT_TRUE(page) << error.localizedDescription();
    EXPECT_EQ(rendered(page), "bare");
    auto byURL = MustacheTemplate::templateFromContentsOfURL("file://" + (folder.path() / "part.mustache").string(), &error);
    ASSERT_TRUE(byURL) << error.localizedDescription();
    EXPECT_EQ(rendered(byURL), "extended");
}

TEST(MustacheTemplateRepository, ASelfIncludingPartialCompilesAndHoldsItself) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(
        Dictionary{{"tree", Value("{{name}}{{#children}}({{>tree}}){{/children}}")}});
    NSError error;
    auto tree = repository->templateNamed("tree", &error);
    ASSERT_TRUE(tree) << error.localizedDescription();
    // Component 0 of the tree is {{name}} and 1 is the section; inside that, 0 is the opening
    // parenthesis and 1 the partial. The indexes have to follow any change to the template text. A
    // reference cast throws when the type is wrong, so it needs no check of its own.
    auto& section = dynamic_cast<MustacheSectionTag&>(*tree->components()[1]);
    auto* reference = dynamic_cast<MustacheTemplateReference*>(section.components()[1].get());
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->target(), tree);
    // The empty children array ends the recursion. If the key were left out, the lookup would find
    // the children of the parent and the tree would include itself without end.
    const Value leaf = Value::dictionary({{"name", "b"}, {"children", Value::array()}});
    EXPECT_EQ(rendered(tree, Value::dictionary({{"name", "a"}, {"children", Value::array({leaf, leaf})}})), "a(b)(b)");
}

TEST(MustacheTemplateRepository, AFailedCompileIsNotCached) {
    int reads = 0;
    // Counts the reads and always gives a text that cannot compile. It keeps a reference to the
    // counter, which therefore has to outlive it.
    class Source : public MustacheTemplateRepositoryDataSource {
    public:
        explicit Source(int& reads) : reads_(reads) {}
        Value templateIDForName(MustacheTemplateRepository&, const std::string& name, const Value&) override { return Value(name); }
        std::optional<std::string> templateStringForTemplateID(MustacheTemplateRepository&, const Value&, NSError*) override {
            ++reads_;
            return std::string("{{#unclosed}}");
        }

    private:
        int& reads_;
    } source(reads);
    auto repository = MustacheTemplateRepository::templateRepository();
    // The repository is given the address of a local object. The source is declared before the
    // repository, so it is still there for as long as the test uses that.
    repository->setDataSource(&source);
    NSError error;
    EXPECT_FALSE(repository->templateNamed("bad", &error));
    EXPECT_FALSE(repository->templateNamed("bad", &error));
    // Each request reads the text afresh; if the first failure had been kept, this would be 1.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(error.localizedDescription(), "Parse error at line 1 of template bad: Unclosed {{#unclosed}} section");
}

TEST(MustacheTemplateRepository, ConfigurationIsLockedByTheFirstCompilation) {
    auto repository = MustacheTemplateRepository::templateRepository();
    MustacheConfiguration text;
    text.setContentType(MustacheContentTypeText);
    repository->setConfiguration(text);
    // The first compile, which locks the configuration. The & stays unescaped because the text
    // content type was set before it.
    EXPECT_EQ(repository->templateFromString("<{{x}}>", nullptr)->renderObject(Value::dictionary({{"x", "&"}}), nullptr),
              std::optional<std::string>("<&>"));
    try {
        repository->setConfiguration(MustacheConfiguration());
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSGenericException);
        EXPECT_NE(exception.reason().find(" was mutated after template compilation"), std::string::npos);
    }
    // The lock also covers the configuration object itself, so changing it in place fails just
    // like replacing it.
    EXPECT_THROW(repository->configuration().setContentType(MustacheContentTypeHTML), NSException);
    // A copy of a locked configuration may be changed.
    MustacheConfiguration copy(repository->configuration());
    EXPECT_FALSE(copy.isLocked());
    copy.setContentType(MustacheContentTypeHTML);
    // An empty delimiter is refused and the old one stays, as the next check shows.
    EXPECT_THROW(copy.setTagStartDelimiter(""), NSException);
    EXPECT_EQ(copy.tagStartDelimiter(), "{{");
}

TEST(MustacheTemplateRepository, APlainRepositoryFindsNoPartials) {
    NSError error;
    // Without a data source there is nowhere to look up p, and this already fails at compile time.
    EXPECT_FALSE(MustacheTemplateRepository::templateRepository()->templateFromString("{{>p}}", &error));
    EXPECT_EQ(error.localizedDescription(), "No such template: `p`");
    // The values have to be strings; a number is refused when the repository is made, not when the
    // name is asked for.
    EXPECT_THROW(MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{{"n", Value(1)}}), NSException);
}

TEST(MustacheTemplateRepository, BundleNamesStayInsideTheBundle) {
    TemporaryDirectory folder;
    write(folder.path() / "bundle/report.mustache", "{{>row}}");
    write(folder.path() / "bundle/row.mustache", "row");
    // This file really exists one level above the bundle, so a lookup that followed ../ would find
    // it and the test would fail.
    write(folder.path() / "outside.mustache", "secret");
    NSBundle& bundle = NSBundle::mainBundle();
    const std::string saved = bundle.resourcePath();
    bundle.setResourcePath((folder.path() / "bundle").string());
    NSError error;
    auto page = MustacheTemplate::templateFromResource("report", nullptr, &error);
    ASSERT_TRUE(page) << error.localizedDescription();
    EXPECT_EQ(rendered(page), "row");
    for (const char* name : {"../outside", "sub/row", ".."}) {
        // The names fail while compiling, with the same message as any partial that does not
        // exist.
        EXPECT_FALSE(MustacheTemplate::templateFromString(std::string("{{>") + name + "}}", &error)) << name;
        EXPECT_EQ(error.localizedDescription(), std::string("No such template: `") + name + "`");
    }
    bundle.setResourcePath(saved);
}

TEST(MustacheTemplateRepository, FileVariantsReadTemplatesInTheirEncoding) {
    TemporaryDirectory folder;
    // "\u00e9" as one Latin-1 byte, in a page and in the partial it names.
    write(folder.path() / "page.mustache", "caf\xe9 {{>part}}");
    // A hex escape takes in every hex digit that follows it, so the next character has to be
    // something else, such as the t here or the space in the page.
    write(folder.path() / "part.mustache", "\xe9t\xe9");
    NSBundle& bundle = NSBundle::mainBundle();
    const std::string saved = bundle.resourcePath();
    bundle.setResourcePath(folder.string());
    // The same folder is reached in three ways. The null bundle stands for the main one, which is
    // why its path was set above.
    const std::shared_ptr<MustacheTemplateRepository> latin1[] = {
        MustacheTemplateRepository::templateRepositoryWithDirectory(folder.string(), "mustache", NSISOLatin1StringEncoding),
        MustacheTemplateRepository::templateRepositoryWithBaseURL("file://" + folder.string(), "mustache",
                                                                  NSISOLatin1StringEncoding),
        MustacheTemplateRepository::templateRepositoryWithBundle(nullptr, "mustache", NSISOLatin1StringEncoding),
    };
    for (const auto& repository : latin1) {
        NSError error;
        auto page = repository->templateNamed("page", &error);
        ASSERT_TRUE(page) << error.localizedDescription();
        EXPECT_EQ(rendered(page), "caf\u00e9 \u00e9t\u00e9");
    }
    bundle.setResourcePath(saved);

    // The same bytes are not UTF-8, the default, nor ASCII: the error names the encoding.
    const std::string path = (folder.path() / "page.mustache").lexically_normal().string();
    const std::pair<std::shared_ptr<MustacheTemplateRepository>, std::string> refusing[] = {
        {MustacheTemplateRepository::templateRepositoryWithDirectory(folder.string()), "Unicode (UTF-8)"},
        {MustacheTemplateRepository::templateRepositoryWithDirectory(folder.string(), "mustache", NSASCIIStringEncoding),
         "Western (ASCII)"},
    };
    for (const auto& [repository, encodingName] : refusing) {
        NSError error;
        // The byte is valid in neither encoding, and the load fails instead of putting in a
        // substitute character.
        EXPECT_FALSE(repository->templateNamed("page", &error));
        EXPECT_EQ(error.code(), 261);
        EXPECT_EQ(error.localizedDescription(),
                  "The file \u201c" + path + "\u201d couldn\u2019t be opened using text encoding " + encodingName + ".");
    }
}

TEST(MustacheTemplateRepository, OneRepositoryCompilesForSeveralThreadsAtOnce) {
    constexpr int threads = 8;
    constexpr int pages = 40;
    // All pages share row and header, and header includes title, so the threads also meet on
    // partials two levels down.
    Dictionary texts{{"row", Value("<li>{{.}}</li>")}, {"title", Value("{{title}}")}, {"header", Value("<h1>{{>title}}</h1>")}};
    for (int p = 0; p < pages; ++p)
        texts.set("page" + std::to_string(p), Value("{{>header}}" + std::to_string(p) + "{{#rows}}{{>row}}{{/rows}}"));
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(texts);
    const Value data = Value::dictionary({{"title", "T"}, {"rows", Value::array({"a", "b"})}});

    // Sized before the threads start: each thread then appends only to its own inner vector, and
    // no lock is needed.
    std::vector<std::vector<std::shared_ptr<MustacheTemplate>>> found(threads);
    std::vector<std::vector<std::string>> renderings(threads);
    // Holds the workers until the last one has arrived, so that their compiles overlap.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. The
        // other locals can be shared by reference, as the workers are joined before the test ends.
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread walks the names in its own order, so threads meet on every one.
            for (int i = 0; i < pages; ++i) {
                // Thread 0 starts at page 0, thread 1 at page 5 and thread 7 at page 35; the
                // remainder wraps around, so each thread covers all 40.
                const int p = (i + t * 5) % pages;
                NSError error;
                auto page = repository->templateNamed("page" + std::to_string(p), &error);
                found[t].push_back(page);
                renderings[t].push_back(page ? rendered(page, data) : "error: " + error.localizedDescription());
            }
            NSError error;
            // A template without a name, compiled while others load the same header. Its text
            // comes after those of the 40 pages, at index pages.
            auto inline_ = repository->templateFromString("{{>header}}", &error);
            renderings[t].push_back(inline_ ? rendered(inline_, data) : "error: " + error.localizedDescription());
        });
    }
    for (std::thread& worker : workers) worker.join();

    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < pages; ++i) {
            // Thread 0 walks the pages in plain order, so found[0][p] is page p. Entry 0 of thread
            // 2 is page 10 and is compared with found[0][10].
            const int p = (i + t * 5) % pages;
            // One template per name, whichever thread asked first.
            EXPECT_EQ(found[t][i], found[0][p]) << "thread " << t << " page " << p;
            EXPECT_EQ(renderings[t][i], "<h1>T</h1>" + std::to_string(p) + "<li>a</li><li>b</li>");
        }
        EXPECT_EQ(renderings[t][pages], "<h1>T</h1>");
    }
    // A request made after the threads have ended still gets the object they shared.
    EXPECT_EQ(found[0][0], repository->templateNamed("page0", nullptr));
}
