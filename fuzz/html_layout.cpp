// Page text from outside (web pages, report sections): parsing, laying out at a width the
// input chooses, drawing a band and finding a link must end for every input without a fault.

#include <cstdint>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/web/HTMLDocument.h"

// fontconfig's caches, made on first use, live for the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the width: narrow columns are where layouts go wrong.
    const double width = 1 + bytes[0] * 4;
    const std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    static const NSURL base = *NSURL::URLWithString("http://host/folder/page.html");
    HTMLDocument document(text, base);
    document.layout(width, 300);
    (void)document.title();
    (void)document.imageURLs();
    static Bitmap bitmap(128, 128);
    CGContext context(bitmap);
    document.draw(context, CGRectMake(0, 0, 128, 128));
    document.draw(context, CGRectMake(0, document.contentSize().height / 2, 128, 128));
    (void)document.linkAt({10, 10});
    return 0;
}
