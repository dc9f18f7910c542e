// Template text from outside: the tokenizer and compiler must end every input in a template
// or an error, and rendering a compiled template with plain data must not crash.

#include <cstdint>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/mustache/MustacheTemplateRepository.h"

namespace {

// No lists: nested sections over lists would multiply the work without finding more faults.
const Value& data() {
    static const Value value = Value::dictionary({
        {"name", "<b>&\"'"},
        {"n", 0},
        {"t", true},
        {"s", ""},
        {"null", Value::null()},
        {"d", Value::dictionary({{"x", "y"}, {"n", 2.5}})},
    });
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // Partials resolve to fixed texts; one includes itself, which rendering must stop.
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{
        {"p", Value("[{{name}}]")},
        {"layout", Value("{{$a}}A{{/a}}{{$b}}{{/b}}")},
        {"text", Value("{{%CONTENT_TYPE:TEXT}}{{$a}}<{{/a}}")},
        {"self", Value("{{#t}}{{>self}}{{/t}}")},
    });
    NSError error;
    auto compiled = repository->templateFromString(text, &error);
    if (compiled) (void)compiled->renderObject(data(), &error);
    return 0;
}
