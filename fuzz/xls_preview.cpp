// A .xls the previewer shows comes from outside (a download, a file of the documents folder).
// Whatever its bytes, reading it gives a workbook or none, and a workbook gives its page.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/services/XLSWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a file without touching the disk.
    const int file = memfd_create("preview.xls", 0);
    if (file < 0) return 0;
    if (size > 0 && write(file, data, size) != ssize_t(size)) {
        close(file);
        return 0;
    }
    const auto workbook = XLSWorkbook::read("/proc/self/fd/" + std::to_string(file));
    close(file);
    if (workbook) workbook->pageHTML("preview.xls");
    return 0;
}
