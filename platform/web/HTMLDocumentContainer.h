#pragma once

// What the layout engine asks of its surroundings, answered for one document: fonts measured
// and drawn with pango through the pinned DejaVu font map, backgrounds, borders, list markers
// and images drawn with cairo, images from a store filled by whoever loads them, link taps,
// the title and the base URL. Internal to platform/web: the layout engine's headers stay here.

#include <litehtml/litehtml.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ShapedText.h"
#include "platform/net/NSURL.h"

class HTMLFont;

class HTMLDocumentContainer final : public litehtml::document_container {
public:
    explicit HTMLDocumentContainer(std::optional<NSURL> baseURL);
    ~HTMLDocumentContainer();
    HTMLDocumentContainer(const HTMLDocumentContainer&) = delete;
    HTMLDocumentContainer& operator=(const HTMLDocumentContainer&) = delete;

    // The reference resolved against the document's base (its <base> when it has one); the
    // reference itself when it is absolute, std::nullopt when it is no URL.
    std::optional<std::string> resolve(const std::string& reference, const std::string& base = "") const;
    const std::optional<NSURL>& baseURL() const { return baseURL_; }
    const std::string& title() const { return title_; }

    // Images by resolved URL: those the page asked for, in order, and what each holds. An
    // image never given, or given empty, takes no room.
    const std::vector<std::string>& requestedImages() const { return requestedImages_; }
    void setImage(const std::string& url, Bitmap image);
    bool hasImage(const std::string& url) const { return images_.count(url) > 0; }

    // The viewport the page is laid out for (media queries, the client rectangle).
    void setViewport(int width, int height) { viewportWidth_ = width; viewportHeight_ = height; }
    // Told of a tapped link, with its resolved URL.
    void setAnchorHandler(std::function<void(const std::string&)> handler) { anchorHandler_ = std::move(handler); }

    // The band of the page being drawn (page coordinates), none for all of it: a line of text
    // is drawn only where it reaches into the band, so that a page cut between lines holds
    // each line once.
    void setDrawnBand(std::optional<litehtml::position> band) { drawnBand_ = band; }
    bool showsLine(int top, int bottom) const { return !drawnBand_ || (top < drawnBand_->bottom() && bottom > drawnBand_->top()); }
    // Draws what waits to be drawn (see Batch); drawing a page ends with it.
    void flush();

    // Draws line i of a cell's text, starting at x on the baseline, in the element's font's
    // decorations and the colour, within the clips set by the engine.
    void drawShapedLine(litehtml::uint_ptr hdc, const ShapedText& text, std::size_t line, double x, double baseline,
                        litehtml::uint_ptr font, const litehtml::web_color& color);

    // Draws an <iframe>'s box content: its address, in the element's font.
    void drawFrameAddress(litehtml::uint_ptr hdc, const std::string& address, litehtml::uint_ptr font,
                          const litehtml::position& box);

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font, litehtml::web_color color,
                   const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "DejaVu Sans"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radius;
    };
    // What the engine draws unclipped one thing after another (a table's cells, each its
    // ground, border and text): rectangles of one colour filled, rectangles of one colour and
    // width stroked, and plain text, drawn when something else is to be drawn: the fills as
    // one path, the strokes as another, then the text. So every ground lies under every
    // border and every text, as a page's grounds and borders are painted before its text, and
    // the document written has a few long runs of drawing instead of many short ones.
    struct Text {
        HTMLFont* font = nullptr;         // a word of the font,
        std::string word;
        double x = 0, top = 0;
        const ShapedText* shaped = nullptr;  // or a line of a cell's text
        std::size_t line = 0;
        double baseline = 0;
        CGColor color;
    };
    struct Batch {
        litehtml::uint_ptr hdc = 0;
        std::optional<litehtml::web_color> fillColor, strokeColor;
        double lineWidth = 0;
        std::vector<litehtml::position> fills, strokes;
        std::vector<Text> texts;
    };
    // Joins text to the batch; false when it cannot wait (clipped or decorated).
    bool batch(litehtml::uint_ptr hdc, Text text);
    // Whether the rectangle joins the batch (a fill when the width is 0), else nothing.
    bool batch(litehtml::uint_ptr hdc, const litehtml::web_color& color, double lineWidth, const litehtml::position& box);
    // Saves the context's state and applies the clips set by the engine, what waits drawn
    // first; paired with end().
    cairo_t* begin(litehtml::uint_ptr hdc);
    void end(cairo_t* cairo);
    const Bitmap* image(const std::string& src, const std::string& base) const;

    std::optional<NSURL> baseURL_;
    std::string title_;
    std::vector<std::string> requestedImages_;
    std::unordered_map<std::string, Bitmap> images_;
    std::vector<Clip> clips_;
    std::optional<litehtml::position> drawnBand_;
    Batch batch_;
    int viewportWidth_ = 1024;
    int viewportHeight_ = 768;
    std::function<void(const std::string&)> anchorHandler_;
};
