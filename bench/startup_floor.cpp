// The floor of the start-up bench (bench/startup.sh): a program that starts pango and cairo and
// writes one PNG of text the size of the first screen, as the application's headless start does
// with its first screen. With --empty it ends as soon as it has started: the floor of a start
// that loads a program and its libraries and does nothing (the application's --version).
//
// Usage: bench_startup_floor [--empty | PNG-PATH]

#include <cstring>

#include <cairo.h>
#include <pango/pangocairo.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0) return 0;
    const char* path = argc > 1 ? argv[1] : "startup-floor.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 0.94, 0.94, 0.94);
    cairo_paint(cairo);
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold 17px");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, "Bridges", -1);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_move_to(cairo, 480, 12);
    pango_cairo_show_layout(cairo, layout);
    g_object_unref(layout);
    cairo_destroy(cairo);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written ? 0 : 1;
}
