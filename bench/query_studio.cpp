// Query Studio's editor with a long script: a 10,000-line script opened into the SQL text
// view (its text set, the screen laid out and drawn: at most 3 times the floor) and a
// keyword from the SQL pad inserted at its end while it is being edited (the insertion and
// the screen drawn again: at most 2 times the floor). Each floor, timed in the same
// iterations, does the same work with pango alone: every line of the script measured at the
// view's width with one layout and the lines in view drawn (opening); the keyword put into
// the text, its line measured again and the lines in view drawn (inserting).
//
// And a reply of 5,000 rows from the fake bridge over loopback to the result grid's first
// drawn page: Execute pressed in the studio, the reply kept by its tab, Table pressed, the
// grid pushed, loaded and drawn (at most 1.5 times the floor); the floor, measured in the
// same iteration, is the bare BridgeCaller::InvokeAppMatrix call of the same reply.
//
// And a script of 2 MiB on one line, one long word or words, in the studio's editor: a letter
// typed near its start, the editor scrolled to its end, and both after ten letters
// (LongTextEditing.h).

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "Controller/MySql/MySqlQueryDataController.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/QueryStudio/KeyboardBar.h"
#include "Controller/QueryStudio/QueryStudioClasses.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "bench/LongTextEditing.h"
#include "bench/MatrixReply.h"
#include "bench/PeerTiming.h"
#include "bridge/BridgeCaller.h"
#include "foundation/StelvaneAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/BridgeScreenData.h"
#include "screens/MainCollectionViewController.h"
#include "screens/ScreenClasses.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/QueryStudio/ReplyRows.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr int kLines = 10000;
const CGRect kTextFrame = CGRectMake(0, 30, 1024, 300);
const double kFontSize = 14;

// Statements of the length a generated script has, each on its own line.
const std::string& script() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kLines; ++i) {
            switch (i % 4) {
            case 0: out += "SELECT id, name, amount FROM orders WHERE id = " + std::to_string(i) + ";"; break;
            case 1: out += "UPDATE stock SET quantity = quantity - 1 WHERE item = 'A" + std::to_string(i) + "';"; break;
            case 2: out += "INSERT INTO audit (who, what) VALUES ('admin', 'line " + std::to_string(i) + "');"; break;
            default: out += "-- checked " + std::to_string(i); break;
            }
            out += "\n";
        }
        return out;
    }();
    return text;
}

// A window with the SQL text view of a query tab, its bar in the query variant.
struct Editor {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<UITextView> query = std::make_shared<UITextView>(kTextFrame);
    KeyboardBarPtr bar = KeyboardBar::init();
    Bitmap bitmap{1024, 768};

    Editor() {
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        query->setFont(UIFont::systemFontOfSize(kFontSize));
        screen->view()->addSubview(query);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        bar->setTextFields({query});
        bar->reloadTextFields();
        bar->addQuery();
    }
    ~Editor() { bar->clearTextFields(); }

    void draw() {
        window->layoutIfNeeded();
        CGContext context(bitmap);
        window->render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
};

// The floor: the text view's work done with pango alone. One layout at the view's text width
// measures every line; the lines in view are drawn into a picture of the screen.
class BareTextView {
public:
    BareTextView() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768)), cairo_(cairo_create(surface_)) {
        // The fonts the application draws with, so that both shape the same glyphs.
        layout_ = pango_layout_new(TextLayout::pangoContext());
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, kFontSize * PANGO_SCALE);
        pango_layout_set_font_description(layout_, font);
        pango_font_description_free(font);
        pango_layout_set_width(layout_, int(width() * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    ~BareTextView() {
        g_object_unref(layout_);
        cairo_destroy(cairo_);
        cairo_surface_destroy(surface_);
    }

    // The view's width less its left and right text insets.
    static double width() { return kTextFrame.size.width - 10; }

    void open(const std::string& text) {
        text_ = text;
        lines_.clear();
        std::size_t start = 0;
        while (true) {
            const std::size_t end = std::min(text_.find('\n', start), text_.size());
            lines_.push_back({start, end - start, measure(start, end - start)});
            if (end == text_.size()) break;
            start = end + 1;
        }
    }

    // The keyword and a blank put in at the end: only the last line is measured again.
    void appendToLastLine(const std::string& keyword) {
        text_.append(keyword).append(" ");
        Line& last = lines_.back();
        last.length = text_.size() - last.start;
        last.height = measure(last.start, last.length);
    }

    // The lines that reach into the view's frame when it shows its text from `top` down.
    void draw(double top) {
        cairo_set_source_rgb(cairo_, 1, 1, 1);
        cairo_paint(cairo_);
        cairo_set_source_rgb(cairo_, 0, 0, 0);
        double y = 0;
        for (const Line& line : lines_) {
            const double height = double(line.height) / PANGO_SCALE;
            if (y >= top + kTextFrame.size.height) break;
            if (y + height > top && line.length > 0) {
                pango_layout_set_text(layout_, text_.data() + line.start, int(line.length));
                cairo_move_to(cairo_, kTextFrame.origin.x + 5, kTextFrame.origin.y + y - top);
                pango_cairo_show_layout(cairo_, layout_);
            }
            y += height;
        }
        cairo_surface_flush(surface_);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
    }

private:
    struct Line {
        std::size_t start, length;
        int height;  // pango units
    };

    int measure(std::size_t start, std::size_t length) {
        pango_layout_set_text(layout_, text_.data() + start, int(length));
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        return logical.height;
    }

    cairo_surface_t* surface_;
    cairo_t* cairo_;
    PangoLayout* layout_ = nullptr;
    std::string text_;
    std::vector<Line> lines_;
};

void BM_OpenScriptIntoTextView(benchmark::State& state) {
    Editor editor;
    BareTextView bare;
    double measured = 0, floor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // An opened file gets a new tab, with a text view of its own.
        auto query = std::make_shared<UITextView>(kTextFrame);
        query->setFont(UIFont::systemFontOfSize(kFontSize));
        editor.screen->view()->addSubview(query);
        query->setText(script());
        editor.draw();
        const auto middle = std::chrono::steady_clock::now();
        bare.open(script());
        bare.draw(query->contentOffset().y);
        const auto end = std::chrono::steady_clock::now();
        query->removeFromSuperview();
        query.reset();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        measured += seconds;
        floor += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    state.counters["peer_ms"] = benchmark::Counter(1000 * floor / double(state.iterations()));
    state.counters["times_peer"] = benchmark::Counter(floor > 0 ? measured / floor : 0);
    state.SetLabel("10,000 lines set and drawn in a new text view; floor: pango measuring every line and drawing "
                   "those in view; goal: at most 3x the floor (times_peer)");
}
BENCHMARK(BM_OpenScriptIntoTextView)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InsertKeywordAtEnd(benchmark::State& state) {
    Editor editor;
    editor.query->setText(script());
    editor.query->becomeFirstResponder();
    editor.bar->setActiveTextField(editor.query);
    editor.draw();
    BareTextView bare;
    bare.open(script());
    timeAgainstPeer(state,
                    [&] {
                        editor.query->setSelectedRange({utf16Length(editor.query->text()), 0});
                        editor.bar->clickedSql("SELECT");
                        editor.draw();
                    },
                    [&] {
                        bare.appendToLastLine("SELECT");
                        bare.draw(editor.query->contentOffset().y);
                    });
    state.SetLabel("a keyword at the caret at the end, drawn; floor: pango measuring its line again and drawing the "
                   "lines in view; goal: at most 2x the floor (times_peer)");
}
BENCHMARK(BM_InsertKeywordAtEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

// The result grid ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
constexpr const char* kScriptType = "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql";
constexpr int kReplyRows = 5000;

class ResultScreens : public ScreenRegistry {
public:
    std::shared_ptr<ScreenData> GetScreen(const std::string& screenId, const std::shared_ptr<Parent>& parent) override {
        if (screenId == SCREEN_QUERY_STUDIO) return MySqlScreenFactory::GetScreen(screenId, parent);
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = screenId;
        screen->title = "Result";
        screen->dataController = Class<BaseDataController>::named("ReplyRows");
        screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
        return screen;
    }
};

FakeBridge& bridge() {
    static FakeBridge* shared = new FakeBridge(FakeBridge::Options{.keepAlive = true});
    return *shared;
}

void turnUntil(const std::function<bool()>& done) {
    while (!done()) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.05);
}

// The studio on its screen, as the MySQL tables screen opens it, in a window of its own.
struct Studio {
    std::shared_ptr<StelvaneAppDelegate> application = std::make_shared<StelvaneAppDelegate>();
    std::shared_ptr<QueryStudioViewController> studio;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    Bitmap bitmap{1024, 768};

    // `prepare`, when given, readies the application before the studio opens (its bridge).
    explicit Studio(const std::function<void(StelvaneAppDelegate&)>& prepare = nullptr) {
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        TimeScale::setFactor(0);  // animations end at once: the figure is the work, not the slides
        QuorAppDelegate::setApplicationDelegate(application);
        application->setCurrentStyle(Theme::getDefaultTheme());
        application->setScreenRegistry(std::make_shared<ResultScreens>());
        registerScreenClasses();
        registerScreenScenes(*UIStoryboard::mainStoryboard());
        registerQueryStudioScenes(*UIStoryboard::mainStoryboard());
        registerClass(Class<Object>::of<MySqlQueryDataController>("MySqlQueryDataController"));
        registerClass(Class<Object>::of<ReplyRows>("ReplyRows"));
        if (prepare) prepare(*application);
        studio = std::make_shared<QueryStudioViewController>();
        studio->setScreen(application->GetScreen(SCREEN_QUERY_STUDIO, nullptr));
        navigation = std::make_shared<UINavigationController>(studio);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        turnUntil([&] { return studio->contentController() != nullptr; });
    }
    ~Studio() { TimeScale::setFactor(1); }

    UITextView& query() const { return *studio->contentController()->query(); }

    // What the run loop has for the screen (the page laid out again after a change), then the
    // window drawn.
    void draw() {
        RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
        window->layoutIfNeeded();
        CGContext context(bitmap);
        window->render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
};

void BM_ReplyIntoResultGrid(benchmark::State& state) {
    Studio screen([](StelvaneAppDelegate& application) {
        bridge().setOverride(FakeBridge::Override{.body = matrixReply(kReplyRows)});
        application.setUrlBridgeMatrix(bridge().matrixURL());
        BridgeCaller::setAppToken("b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47");
    });
    const auto& studio = screen.studio;
    const auto& navigation = screen.navigation;
    const auto& window = screen.window;
    studio->contentController()->query()->setText("SELECT * FROM orders");
    Bitmap& bitmap = screen.bitmap;

    double measured = 0, floor = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const SingleResponsePtr before = studio->dataController()->response();
        studio->executeQuery();
        turnUntil([&] { return studio->dataController()->response() != before && studio->hudCount() == 0; });
        studio->showTable();
        std::shared_ptr<MainCollectionViewController> grid;
        turnUntil([&] {
            grid = std::dynamic_pointer_cast<MainCollectionViewController>(navigation->topViewController());
            return grid && grid->dataController() && grid->dataController()->count() == std::size_t(kReplyRows);
        });
        window->layoutIfNeeded();
        {
            CGContext context(bitmap);
            window->render(context);
        }
        const auto middle = Clock::now();

        bool done = false;
        std::size_t received = 0;
        BridgeCaller::InvokeAppMatrix(
            kScriptType, "Execute", Dictionary{{"PageSize", Value(-1)}},
            std::make_shared<Array>(Array{Value("SELECT * FROM orders"), Value("N"), Value("")}), ReplyNeed::nothing(), {},
            [&](const BridgeResponsePtr& response) {
                if (response->matrixResponse && !response->matrixResponse->Tables.empty())
                    received = response->matrixResponse->Tables[0]->Rows.size();
                done = true;
            },
            Value());
        turnUntil([&] { return done; });
        const auto end = Clock::now();
        if (received != std::size_t(kReplyRows)) state.SkipWithError("the bare call lost rows");

        const double seconds = std::chrono::duration<double>(middle - start).count();
        measured += seconds;
        floor += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
        // Back to the studio for the next round, outside the figures.
        navigation->popToViewController(studio.get(), false);
        turnUntil([&] { return navigation->topViewController() == studio; });
    }
    state.counters["floor_ms"] = benchmark::Counter(1000 * floor / double(state.iterations()));
    state.counters["times_floor"] = benchmark::Counter(floor > 0 ? measured / floor : 0);
    state.SetLabel("5,000 rows: Execute to the result grid's first drawn page; goal: at most 1.5x the floor");
}
BENCHMARK(BM_ReplyIntoResultGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A long script in the editor ---------------------------------------------------------------

// The studio's editor as a screen of LongTextEditing.h.
class Editing {
public:
    UITextView& textView() const { return studio_.query(); }
    void open(const std::string& text) {
        studio_.query().setText(text);
        studio_.draw();
    }
    void close() {
        studio_.query().resignFirstResponder();
        studio_.query().setText("");
        studio_.draw();
    }
    void draw() { studio_.draw(); }

private:
    Studio studio_;
};

void BM_TypeNearTheStartOfAScript(benchmark::State& state) {
    Editing editing;
    longtext::typeNearTheStart(state, editing);
}
BENCHMARK(BM_TypeNearTheStartOfAScript)->Apply(longtext::cases);

void BM_ScrollToTheEndOfAScript(benchmark::State& state) {
    Editing editing;
    longtext::scrollToTheEnd(state, editing);
}
BENCHMARK(BM_ScrollToTheEndOfAScript)->Apply(longtext::cases)->Iterations(3);

void BM_TypeThenScrollToTheEndOfAScript(benchmark::State& state) {
    Editing editing;
    longtext::typeThenScrollToTheEnd(state, editing);
}
BENCHMARK(BM_TypeThenScrollToTheEndOfAScript)->Apply(longtext::cases)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
