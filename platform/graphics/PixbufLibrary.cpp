/*
 * Defines the gdk-pixbuf functions under their own names and passes each call on to the real one,
 * looked up in a library opened at run time. Every stub looks up its function through
 * pixbufLibrary() and keeps the result in a static of its own. Where there is none it answers with
 * FALSE, null, 0 or nothing done, and making a loader also fills in the caller's GError.
 */
#include "platform/graphics/PixbufLibrary.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

// One instance serves the process, built on the first call; the language runs that initialisation
// once even when threads arrive together.
LazyLibrary& pixbufLibrary() {
    static LazyLibrary library(STELVANE_GDK_PIXBUF_SONAME);
    return library;
}

// The stubs, one for each function of gdk-pixbuf the decoder calls. Without the library no
// loader is made, so the others are only reached once it is there.

GdkPixbufLoader* gdk_pixbuf_loader_new_with_type(const char* image_type, GError** error) {
    // The lookup runs on the first call and its result stays, a failed one included: later calls
    // do not try again.
    static const auto make = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_loader_new_with_type);
    if (!make) {
        // The library's message goes in through "%s", so that a percent sign in it is not read as
        // a format.
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, "%s", pixbufLibrary().error().c_str());
        return nullptr;
    }
    return make(image_type, error);
}

void gdk_pixbuf_loader_set_size(GdkPixbufLoader* loader, int width, int height) {
    static const auto set = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_loader_set_size);
    if (set) set(loader, width, height);
}

gboolean gdk_pixbuf_loader_write(GdkPixbufLoader* loader, const guchar* buf, gsize count, GError** error) {
    static const auto write = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_loader_write);
    return write ? write(loader, buf, count, error) : FALSE;
}

gboolean gdk_pixbuf_loader_close(GdkPixbufLoader* loader, GError** error) {
    static const auto close = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_loader_close);
    return close ? close(loader, error) : FALSE;
}

GdkPixbuf* gdk_pixbuf_loader_get_pixbuf(GdkPixbufLoader* loader) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_loader_get_pixbuf);
    return get ? get(loader) : nullptr;
}

int gdk_pixbuf_get_width(const GdkPixbuf* pixbuf) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_width);
    return get ? get(pixbuf) : 0;
}

int gdk_pixbuf_get_height(const GdkPixbuf* pixbuf) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_height);
    return get ? get(pixbuf) : 0;
}

int gdk_pixbuf_get_n_channels(const GdkPixbuf* pixbuf) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_n_channels);
    return get ? get(pixbuf) : 0;
}

int gdk_pixbuf_get_rowstride(const GdkPixbuf* pixbuf) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_rowstride);
    return get ? get(pixbuf) : 0;
}

int gdk_pixbuf_get_bits_per_sample(const GdkPixbuf* pixbuf) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_bits_per_sample);
    return get ? get(pixbuf) : 0;
}

// GdkColorspace has RGB as its one value, so this answer does not tell a failure from a picture.
GdkColorspace gdk_pixbuf_get_colorspace(const GdkPixbuf* pixbuf) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_colorspace);
    return get ? get(pixbuf) : GDK_COLORSPACE_RGB;
}

// When this answers null, length has not been written: test the pointer before reading it.
guchar* gdk_pixbuf_get_pixels_with_length(const GdkPixbuf* pixbuf, guint* length) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_pixels_with_length);
    return get ? get(pixbuf, length) : nullptr;
}

const gchar* gdk_pixbuf_get_option(GdkPixbuf* pixbuf, const gchar* key) {
    static const auto get = LAZY_FUNCTION(pixbufLibrary(), gdk_pixbuf_get_option);
    return get ? get(pixbuf, key) : nullptr;
}
