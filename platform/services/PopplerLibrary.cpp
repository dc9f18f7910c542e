/*
 * Stands in for poppler's functions under their own names. Each looks up its namesake in the
 * library on its first call and keeps the result, found or not, in a static for later calls.
 * Without the library, opening a document fails with an error and the other functions return zero,
 * null or do nothing.
 */
#include "platform/services/PopplerLibrary.h"

#include <poppler.h>

LazyLibrary& popplerLibrary() {
    static LazyLibrary library(STELVANE_POPPLER_SONAME);
    return library;
}

// The stubs, one for each function of poppler the previewer calls. Without the library no
// document opens, so the others are only reached once it is there.

PopplerDocument* poppler_document_new_from_file(const char* uri, const char* password, GError** error) {
    static const auto open = LAZY_FUNCTION(popplerLibrary(), poppler_document_new_from_file);
    if (!open) {
        // The caller frees this error, as it would one from poppler.
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, "%s", popplerLibrary().error().c_str());
        return nullptr;
    }
    return open(uri, password, error);
}

int poppler_document_get_n_pages(PopplerDocument* document) {
    static const auto count = LAZY_FUNCTION(popplerLibrary(), poppler_document_get_n_pages);
    return count ? count(document) : 0;
}

PopplerPage* poppler_document_get_page(PopplerDocument* document, int index) {
    static const auto page = LAZY_FUNCTION(popplerLibrary(), poppler_document_get_page);
    return page ? page(document, index) : nullptr;
}

void poppler_page_get_size(PopplerPage* page, double* width, double* height) {
    static const auto size = LAZY_FUNCTION(popplerLibrary(), poppler_page_get_size);
    // Without the function both numbers stay as the caller set them, so callers set a default
    // first, as measureThrough() does.
    if (size) size(page, width, height);
}

void poppler_page_render(PopplerPage* page, cairo_t* cairo) {
    static const auto render = LAZY_FUNCTION(popplerLibrary(), poppler_page_render);
    if (render) render(page, cairo);
}
