// A file the preview shows as PDF comes from outside (a download, a file of the documents
// folder). Whatever its bytes, opening it gives a view or nothing, and the view lays out and
// draws its top, middle and end.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/services/PDFPagesView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a file without touching the disk.
    const int file = memfd_create("preview.pdf", 0);
    if (file < 0) return 0;
    if (size > 0 && write(file, data, size) != ssize_t(size)) {
        close(file);
        return 0;
    }
    const auto view = PDFPagesView::open("/proc/self/fd/" + std::to_string(file), CGRectMake(0, 0, 60, 80));
    close(file);
    if (!view) return 0;
    view->layoutSubviews();
    const Bitmap picture(60, 80);
    const double end = view->contentSize().height;
    for (const double y : {0.0, end / 2, end - 80}) {
        view->setContentOffset(CGPointMake(0, y));
        view->layoutSubviews();
        CGContext context(picture);
        view->renderInContext(context);
    }
    return 0;
}
