// XML replies of the HTTP layer are parsed from whatever a server sends.

#include <cstdint>
#include <memory>

#include "bridge/XMLParser.h"

namespace {

class Counting : public XMLParserDelegate {
public:
    void didStartElement(XMLParser&, const std::string& name, const XMLAttributes& attributes) override { count += name.size() + attributes.size(); }
    void foundCharacters(XMLParser&, const std::string& text) override { count += text.size(); }
    std::size_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XMLParser parser(Bytes(data, data + size));
    auto delegate = std::make_shared<Counting>();
    parser.setDelegate(delegate);
    (void)parser.parse();
    (void)parser.lineNumber();
    return 0;
}
