/*
 * Carries the life cycle shared by the charts: showing one in a view, drawing it into a picture,
 * and taking it down. renderInView clears the old state, installs a hosting view, then calls
 * generateData and renderInLayer, which subclasses override to do the drawing. image() runs the
 * same two calls against a temporary view and then restores graphs_ and defaultLayerHostingView_.
 * killGraph is the counterpart that releases view, graphs and cached picture.
 */
#include "reports/charts/PlotItem.h"

#include <cmath>

#include "platform/chart/ChartAnimation.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIScreen.h"

namespace {

// Orders byte by byte after lowering case, and a prefix sorts before the longer text: "Bar" equals
// "bar" and precedes "bars". The unsigned char casts are needed because tolower is undefined for
// negative values other than EOF.
int compareWithoutCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

// The derived part is already gone here, so the qualified call names the version that runs.
PlotItem::~PlotItem() { PlotItem::killGraph(); }

void PlotItem::addGraph(const ChartXYGraphPtr& graph, const ChartGraphHostingViewPtr& hostingView) {
    // A null graph is ignored. Without a hosting view the graph is still recorded, so reloads and
    // exports by index reach it.
    if (!graph) return;
    graphs_.push_back(graph);
    if (hostingView) hostingView->setHostedGraph(graph);
}

ChartGraphHostingViewPtr PlotItem::makeHostingView(CGRect frame) {
    auto view = std::make_shared<ChartGraphHostingView>(frame);
    view->setCollapsesLayers(false);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setAutoresizesSubviews(true);
    return view;
}

void PlotItem::renderInView(UIView& view, const ChartThemePtr& theme, bool animated) {
    // Clearing first keeps a second render from stacking another hosting view on the old one.
    killGraph();
    defaultLayerHostingView_ = makeHostingView(view.bounds());
    view.addSubview(defaultLayerHostingView_);
    generateData();
    renderInLayer(*defaultLayerHostingView_, theme, animated);
}

void PlotItem::renderInLayer(ChartGraphHostingView&, const ChartThemePtr&, bool) {
    logLine("PlotItem:renderInLayer: Override me");
}

// May run repeatedly, as a missing view is skipped. Dropping the cached picture makes the next
// image() call draw afresh.
void PlotItem::killGraph() {
    if (defaultLayerHostingView_) {
        defaultLayerHostingView_->removeFromSuperview();
        defaultLayerHostingView_->setHostedGraph(nullptr);
        defaultLayerHostingView_.reset();
    }
    cachedImage_.reset();
    graphs_.clear();
    ChartAnimation::sharedInstance().removeAllAnimationOperations();
}

// The picture is kept until killGraph. Overrides of generateData and renderInLayer run again for
// it on the same object, so they must cope with being called while the chart is on screen.
UIImagePtr PlotItem::image() {
    if (cachedImage_) return cachedImage_;
    auto offscreen = std::make_shared<UIView>(CGRectMake(0, 0, 400, 300));
    offscreen->setOpaque(true);
    offscreen->setUserInteractionEnabled(false);
    // The picture gets a graph of its own; the chart's graphs and view are put back after.
    std::vector<ChartXYGraphPtr> shown;
    // After the swap graphs_ is empty, so graphs added while drawing the picture do not mix with
    // those on screen.
    shown.swap(graphs_);
    ChartGraphHostingViewPtr shownView = defaultLayerHostingView_;
    defaultLayerHostingView_ = makeHostingView(offscreen->bounds());
    offscreen->addSubview(defaultLayerHostingView_);
    generateData();
    renderInLayer(*defaultLayerHostingView_, nullptr, false);

    double scale = UIScreen::mainScreen().scale();
    CGSize size = offscreen->bounds().size;
    // At scale 2 the 400 by 300 view becomes 800 by 600 pixels.
    Bitmap bitmap(int(std::lround(size.width * scale)), int(std::lround(size.height * scale)));
    {
        CGContext context(bitmap);
        context.setFillColor({1, 1, 1, 1});
        // The white background is filled in pixels, so it must come before the context is scaled
        // to points.
        context.fillRect({{0, 0}, {double(bitmap.width()), double(bitmap.height())}});
        context.scale(scale, scale);
        for (const auto& sub : offscreen->subviews()) {
            auto* hosting = dynamic_cast<ChartGraphHostingView*>(sub.get());
            if (!hosting || !hosting->hostedGraph()) continue;
            context.saveGState();
            context.translate(hosting->frame().origin.x, hosting->frame().origin.y);
            hosting->hostedGraph()->layoutAndRenderInContext(context);
            context.restoreGState();
        }
    }
    // From here the chart's own view and graphs return; the picture's graphs move into the local
    // vector and are released with it.
    defaultLayerHostingView_->setHostedGraph(nullptr);
    defaultLayerHostingView_ = shownView;
    graphs_.swap(shown);
    cachedImage_ = std::make_shared<UIImage>(bitmap, scale);
    return cachedImage_;
}

UIImagePtr PlotItem::imageRepresentation(std::size_t index) {
    if (index >= graphs_.size()) return nullptr;
    return graphs_[index]->imageOfLayer();
}

Bytes PlotItem::pdfRepresentions(std::size_t index) {
    if (index >= graphs_.size()) return {};
    return graphs_[index]->dataForPDFRepresentationOfLayer();
}

void PlotItem::reloadData() {
    for (const auto& graph : graphs_) graph->reloadData();
}

// applyTheme compares pointers, so a caller who wants no theme must pass this very object, not
// another empty theme.
const ChartThemePtr& PlotItem::nullTheme() {
    static const ChartThemePtr marker = ChartTheme::emptyTheme();
    return marker;
}

void PlotItem::applyTheme(const ChartThemePtr& theme, ChartXYGraph& graph, const ChartThemePtr& defaultTheme) {
    if (theme == nullTheme()) return;
    // A null theme means the chart's default, which is what image() relies on.
    graph.applyTheme(theme ? theme : defaultTheme);
}

// The title decides only when the sections are equal apart from case.
int PlotItem::titleCompare(const PlotItem& other) const {
    int bySection = compareWithoutCase(section_, other.section_);
    return bySection != 0 ? bySection : compareWithoutCase(title_, other.title_);
}

void PlotItem::setTitleDefaultsForGraph(ChartXYGraph& graph, CGRect bounds) {
    double h = bounds.size.height;
    graph.setTitle(title_);
    ChartTextStyle style;
    style.color = ChartColor::grayColor();
    style.fontName = "Helvetica-Bold";
    // Sizes follow the height: at 300 the font is 12 and the title displacement is 17, rounded
    // from 16.67.
    style.fontSize = std::round(h / 25);
    graph.setTitleTextStyle(style);
    graph.setTitleDisplacement({0, std::round(h / 18)});
    graph.setTitlePlotAreaFrameAnchor(ChartRectAnchor::Top);
}

// Reads the title displacement, so setTitleDefaultsForGraph has to run first. For 400 by 300 the
// sides and bottom get 20 and the top gets 34, twice the displacement of 17. With no displacement
// the top also gets 20.
void PlotItem::setPaddingDefaultsForGraph(ChartXYGraph& graph, CGRect bounds) {
    double p = std::round(bounds.size.width / 20);
    graph.setPaddingLeft(p);
    graph.setPaddingRight(p);
    graph.setPaddingBottom(p);
    double displacement = graph.titleDisplacement().y;
    graph.setPaddingTop(displacement > 0 ? 2 * displacement : p);
}
