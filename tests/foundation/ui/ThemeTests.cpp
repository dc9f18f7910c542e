// The look derived from the preferences, and pushed into real bars, switches and the status
// bar; one themed screen is rendered for people to look at.

#include <cmath>
#include <set>

#include "foundation/ColorPalette.h"
#include "foundation/UIColor+Palette.h"
#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIToolbar.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// A screen with a search bar under its navigation bar, as the grids have.
class SearchScreen : public UIViewController, public ThemedSearchBarScreen {
public:
    // The search bar is made with the screen, not in viewDidLoad(), so themedSearchBar() has a bar
    // to return even when a theme is applied before the view has loaded.
    SearchScreen() {
        search = std::make_shared<UISearchBar>(CGRectMake(0, 0, 320, 44));
        search->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    }
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        // The width comes from the loaded view, not from the 320 of the constructor; the flexible
        // width mask then keeps the bar as wide as the view when that is resized.
        search->setFrame(CGRectMake(0, 0, view()->bounds().size.width, 44));
        view()->addSubview(search);
    }
    // A plain pointer that the caller must not keep or delete: the bar belongs to the screen
    // through the shared pointer below.
    UISearchBar* themedSearchBar() const override { return search.get(); }
    std::shared_ptr<UISearchBar> search;
};

class ThemeTest : public ScreenHome {
protected:
    // Compares red, green and blue but not alpha, so a colour of the wrong opacity passes. The
    // ASSERT leaves only this helper, not the test that called it, so the checks after the call
    // still run.
    static void expectColor(const UIColor& color, const ColorComponents& expected, const std::string& what) {
        auto actual = componentsOfColor(color);
        ASSERT_TRUE(actual) << what << " has no components";
        EXPECT_NEAR(actual->red, expected.red, 1e-9) << what;
        EXPECT_NEAR(actual->green, expected.green, 1e-9) << what;
        EXPECT_NEAR(actual->blue, expected.blue, 1e-9) << what;
    }
    static ColorComponents bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }
    static ColorComponents grey(double level) { return {level, level, level, 1}; }
    // Brightness in the hue, saturation and brightness model is the largest of the three channels:
    // for the blue (0, 144, 223) it is 223 / 255, about 0.875.
    static double brightness(const UIColor& color) {
        double h, s, b, a;
        color.getHue(&h, &s, &b, &a);
        return b;
    }
    // The values outlive the local Preferences object, but a theme is derived from them when it is
    // made: call this first and ask for the theme afterwards.
    static void setThemes(const char* bar, const char* image) {
        Preferences preferences;
        preferences.setBartheme(Value(bar));
        preferences.setImagetheme(Value(image));
    }
};

TEST_F(ThemeTest, DefaultsGiveBlueBarsWhiteTitlesAndLightStatusBarContent) {
    UIDriver driver;
    const ThemePtr theme = Theme::getDefaultTheme();
    const ColorComponents blue = bytes(0, 144, 223);
    expectColor(theme->toolbarColor(), blue, "toolbarColor");
    expectColor(theme->imageColor(), blue, "imageColor");
    expectColor(theme->SearchBarColor(), blue, "SearchBarColor");
    expectColor(theme->RowHeaderBackColor(), blue, "RowHeaderBackColor");
    expectColor(theme->toolbarButtonColor(), grey(1), "toolbarButtonColor");
    expectColor(theme->buttonTitleColor(), grey(1), "buttonTitleColor");
    expectColor(theme->RowLabelHeaderForeColor(), grey(1), "RowLabelHeaderForeColor");
    expectColor(theme->MetroRowLabelForeColor(), grey(1), "MetroRowLabelForeColor");
    expectColor(theme->MetroRowSubLabelColor(), grey(0), "MetroRowSubLabelColor");
    expectColor(theme->MetroRowBackColor(), bytes(185, 186, 187), "MetroRowBackColor");
    expectColor(theme->RowBorderColor(), bytes(101, 67, 33), "RowBorderColor");

    // The highlight keeps the bar colour's hue at full brightness; the flash is darker.
    double h0, s0, b0, a0, h1, s1, b1, a1;
    theme->toolbarColor().getHue(&h0, &s0, &b0, &a0);
    theme->RowHighLightColor().getHue(&h1, &s1, &b1, &a1);
    EXPECT_NEAR(h1, h0, 1e-9);
    EXPECT_NEAR(s1, s0, 1e-9);
    EXPECT_NEAR(b1, 1.0, 1e-9);
    // The brightness of the bar colour is 0.875, so 0.7 of it is about 0.612. The flash and the
    // dimmed bar colour must agree on this factor.
    EXPECT_NEAR(brightness(theme->AnimateColor()), 223 / 255.0 * 0.7, 1e-9);
    EXPECT_NEAR(brightness(theme->dimmedToolbarColor()), 223 / 255.0 * 0.7, 1e-9);

    EXPECT_EQ(theme->statusBarStyle(), UIStatusBarStyle::LightContent);
    // The test never calls loadStyle() itself, so asking for the default theme has to be enough to
    // bring the application's status bar into line.
    EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle(), UIStatusBarStyle::LightContent);
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden()) << "statusbar preference NO";

    EXPECT_EQ(theme->MetroRowLabelFont(), *UIFont::fontWithName("HelveticaNeue-Medium", 17));
    EXPECT_EQ(theme->RowLabelFont(), *UIFont::fontWithName("HelveticaNeue", 13));
    EXPECT_EQ(theme->smallFont().pointSize(), 10);
    EXPECT_FLOAT_EQ(theme->RowBorderWidth(), 0.25f);

    // The screens' background tiles the default pattern; section headers share it.
    ASSERT_EQ(theme->BackColor().model(), UIColor::Model::Pattern);
    EXPECT_EQ(theme->BackColor().patternImage()->name(), "TinyGrid");
    EXPECT_FALSE(theme->BackColor().patternImage()->isPlaceholder());
    EXPECT_EQ(theme->SectionHeaderBackColor().patternImage(), theme->BackColor().patternImage());

    // Bar buttons: a blue rounded rectangle with a white border, stretchable by 10 points.
    const UIImagePtr button = theme->ButtonBackGround();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->size(), (CGSize{51, 27}));
    EXPECT_TRUE(button->isResizable());
    // Insets of 10 on each side of a 51 x 27 image leave a middle of 31 x 7 to stretch, while the
    // border and the rounded corners keep their shape.
    EXPECT_EQ(button->capInsets(), UIEdgeInsetsMake(10, 10, 10, 10));
    // Pixel (25, 13) is the exact centre of 51 x 27 and shows the fill; (25, 0) is the middle of
    // the top row and shows the border.
    EXPECT_EQ(button->bitmap().pixel(25, 13), (RGBA8{0, 144, 223, 255}));
    EXPECT_EQ(button->bitmap().pixel(25, 0), (RGBA8{255, 255, 255, 255}));
    EXPECT_LT(button->bitmap().pixel(0, 0).a, 128) << "mostly outside the rounded corner";
}

TEST_F(ThemeTest, FourImageColoursGetAReplacedHighlightAndElevenKeepTheirOwn) {
    UIDriver driver;
    const std::set<std::string> replaced = {"LightGrey", "Teal", "Lime", "Orange"};
    const char* names[] = {"DarkGrey", "LightGrey", "Blue",   "Red",  "RubyRed", "Green", "NeonPurple", "MossGreen",
                           "Purple",   "Magenta",   "Teal",   "Lime", "Brown",   "Pink",  "Orange"};
    for (const char* name : names) {
        // Bar and image get the same name, so the base of the highlight is this one colour
        // whichever of the two counts as the darker. White is not in the list; it has a test of
        // its own below.
        setThemes(name, name);
        const ThemePtr theme = Theme::getDefaultTheme();
        const UIColor own = colorFromComponents(ColorPalette::themeColor(name));
        expectColor(theme->MetroRowLabelForeColor(), grey(1), std::string(name) + " captions");
        expectColor(theme->MetroRowSubLabelColor(), grey(0), std::string(name) + " sub-captions");
        expectColor(theme->toolbarButtonColor(), grey(1), std::string(name) + " bar buttons");
        EXPECT_EQ(theme->statusBarStyle(), UIStatusBarStyle::LightContent) << name;
        if (replaced.count(name)) {
            // The darkened light grey of the random source (0 here): 0.6 x 0.7.
            const double level = (1 - double(0.4f)) * 0.7;
            expectColor(theme->RowHighLightColor(), grey(level), std::string(name) + " highlight");
            // The flash is the replaced highlight darkened once more, 0.42 x 0.7 = 0.294, and not
            // a shade of the theme's own colour.
            expectColor(theme->AnimateColor(), grey(level * 0.7), std::string(name) + " flash");
        } else {
            // Here highlight and flash both start from the palette colour itself, one lighter and
            // one darker, so the flash is not derived from the highlight as it is in the other
            // branch.
            expectColor(theme->RowHighLightColor(), *componentsOfColor(*lighterColor(own)), std::string(name) + " highlight");
            expectColor(theme->AnimateColor(), *componentsOfColor(*darkerColor(own)), std::string(name) + " flash");
        }
    }
}

TEST_F(ThemeTest, AWhiteBarTakesTheImageColourForButtonsSwitchesAndDarkStatusText) {
    UIDriver driver;
    // The White bar is (239, 238, 238), not pure white, and the image colour differs from it, so
    // each check below shows which of the two colours was used.
    setThemes("White", "Blue");
    const ThemePtr theme = Theme::getDefaultTheme();
    const ColorComponents blue = bytes(0, 144, 223);
    expectColor(theme->toolbarColor(), bytes(239, 238, 238), "toolbarColor");
    expectColor(theme->toolbarButtonColor(), blue, "toolbarButtonColor");
    expectColor(theme->buttonTitleColor(), blue, "buttonTitleColor");
    expectColor(theme->navbarTitleTextAttributes().foregroundColor.value(), blue, "bar titles");
    // The darker of bar and image colour is the base of the highlight.
    expectColor(theme->RowHighLightColor(), *componentsOfColor(*lighterColor(colorFromComponents(blue))), "highlight");
    EXPECT_EQ(theme->statusBarStyle(), UIStatusBarStyle::Default);
    EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle(), UIStatusBarStyle::Default);
    UISwitch onWhite;
    theme->applyStyleForSwitch(onWhite);
    expectColor(onWhite.onTintColor().value(), blue, "switch on a white bar");

    // With a coloured bar the switch takes the bar colour. The image stays Blue so that a switch
    // still following the image would show up as blue instead of red.
    setThemes("Red", "Blue");
    const ThemePtr red = Theme::getDefaultTheme();
    UISwitch onRed;
    red->applyStyleForSwitch(onRed);
    expectColor(onRed.onTintColor().value(), bytes(220, 39, 22), "switch on a red bar");

    // Two light colours: the bar buttons take the random dark colour, black for any draw.
    Theme::setRandomSource([] { return 0x7fffffffL; });
    setThemes("White", "White");
    const ThemePtr pale = Theme::getDefaultTheme();
    auto components = componentsOfColor(pale->toolbarButtonColor());
    // One sum serves for all three channels: it can be this close to 0 only when red, green and
    // blue are all practically 0.
    EXPECT_LT(components->red + components->green + components->blue, 1e-9);
}

TEST_F(ThemeTest, DefaultBarAndUnknownNamesFallBackWithoutLosingTheLook) {
    UIDriver driver;
    setThemes("Default", "Teal");
    // Teal is (3, 166, 165). "Default" as a bar name is therefore not the blue that the unset
    // preferences give, but whatever the image theme says.
    expectColor(Theme::getDefaultTheme()->toolbarColor(), bytes(3, 166, 165), "Default bar follows the image theme");

    // Names an older or hand-edited preferences file may hold.
    setThemes("Chartreuse", "Sepia");
    Preferences().setBackground(Value("Marble"));
    const ThemePtr theme = Theme::getDefaultTheme();
    // The fallback is the same blue and the same TinyGrid that the defaults test finds, so an
    // unknown name behaves like a preference that was never set.
    expectColor(theme->toolbarColor(), bytes(0, 144, 223), "unknown bar");
    expectColor(theme->imageColor(), bytes(0, 144, 223), "unknown image");
    EXPECT_EQ(theme->BackColor().patternImage()->name(), "TinyGrid");

    // The bar is hidden under the default preference, so showing it comes first and proves a real
    // change. The theme object stays the same: loadStyle() reads the preference anew on each call.
    Preferences().setStatusbar(true);
    theme->loadStyle();
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
    Preferences().setStatusbar(false);
    theme->loadStyle();
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
}

TEST_F(ThemeTest, StylingAScreenReachesItsBarsAndLaterControls) {
    UIDriver driver;
    const ThemePtr theme = installTheme();

    // Without a navigation controller nothing is touched.
    auto alone = std::make_shared<UIViewController>();
    const UIColor tintBefore = alone->view()->tintColor();
    // A theme finds the bars through the screen's navigation controller. Both ways of styling must
    // leave a screen without one as it was, down to the tint of its view.
    theme->applyStyle(*alone);
    theme->applyStyleImage(*alone);
    EXPECT_EQ(alone->view()->tintColor(), tintBefore);

    auto screen = std::make_shared<UIViewController>();
    screen->setTitle("Bridges");
    // The navigation controller has to exist before applyStyle(), which reaches both bars through
    // the screen. No window is needed: the screen is never made the root here.
    auto navigation = std::make_shared<UINavigationController>(screen);
    theme->applyStyle(*screen);
    UINavigationBar* bar = navigation->navigationBar();
    expectColor(bar->barTintColor().value(), bytes(0, 144, 223), "bar tint");
    expectColor(bar->tintColor(), grey(1), "bar items");
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(bar->barStyle(), UIBarStyle::Black);
    EXPECT_EQ(bar->titleTextAttributes(), theme->navbarTitleTextAttributes());
    expectColor(navigation->toolbar()->barTintColor().value(), bytes(0, 144, 223), "toolbar tint");
    EXPECT_FALSE(navigation->toolbar()->isTranslucent());
    // The content of the screen is tinted with the bar colour, while the items on the bar above
    // are white; the two tints are set apart and must not be merged.
    expectColor(screen->view()->tintColor(), bytes(0, 144, 223), "screen tint");

    // Controls made afterwards take the theme when they reach the window.
    auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
    auto text = std::make_shared<UITextView>(CGRectMake(10, 200, 200, 100));
    auto toggle = std::make_shared<UISwitch>(CGRectMake(10, 150, 51, 31));
    // Nothing is applied to these three controls by hand, so the colours below can be checked only
    // after this step has put them in the window.
    driver.window().addSubview(field);
    driver.window().addSubview(text);
    driver.window().addSubview(toggle);
    expectColor(field->tintColor(), bytes(0, 144, 223), "text field caret");
    expectColor(text->tintColor(), bytes(0, 144, 223), "text view caret");
    // White, not the bar colour: a switch styled by the general appearance differs from one handed
    // to applyStyleForSwitch(), which gets the bar or image colour.
    expectColor(toggle->onTintColor().value(), grey(1), "switch");
    // And any later navigation bar.
    auto other = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    // applyStyle() is never called for this controller, so its tint can come only from the
    // installed appearance, picked up once it is the root of the window.
    driver.setRoot(other);
    expectColor(other->navigationBar()->barTintColor().value(), bytes(0, 144, 223), "later bar");
}

// The search bar under a blue or a white navigation bar: the bar colour, and a Cancel that
// reads on it; seen on the screen, not only in the properties.
TEST_F(ThemeTest, AScreensSearchBarTakesTheBarColourAndItsCancelTheBarButtonTitles) {
    // barColor is expected of the search bar and of the navigation bar above it; buttons is
    // expected of the search bar's tint and of its Cancel title.
    struct Case {
        const char* bar;
        const char* image;
        ColorComponents barColor;
        ColorComponents buttons;
    };
    for (const Case& c : {Case{"Blue", "Blue", bytes(0, 144, 223), grey(1)},
                          Case{"White", "Blue", bytes(239, 238, 238), bytes(0, 144, 223)}}) {
        SCOPED_TRACE(c.bar);
        // The driver lives for one round only, so the second case starts with its own window and
        // not with the screen of the first.
        UIDriver driver;
        setThemes(c.bar, c.image);
        const ThemePtr theme = installTheme();
        auto screen = std::make_shared<SearchScreen>();
        auto navigation = std::make_shared<UINavigationController>(screen);
        driver.setRoot(navigation);
        theme->applyStyle(*screen);
        driver.settle();

        UISearchBar& search = *screen->search;
        expectColor(search.barTintColor().value(), c.barColor, "search bar");
        expectColor(search.tintColor(), c.buttons, "search bar tint");
        // Three points from the left edge, at half of the 44-point height, lies beside the text
        // field, so the bar itself is seen there. A null view means window coordinates, which
        // pixelAt() works in.
        const CGPoint edge = search.convertPointToView(CGPointMake(3, 22), nullptr);
        const RGBA8 seen = driver.pixelAt(edge.x, edge.y);
        // The components are bytes divided by 255; multiplying back can land just below the whole
        // number, and a bare cast would then cut 239 down to 238, hence the rounding.
        EXPECT_EQ(seen, (RGBA8{std::uint8_t(std::lround(c.barColor.red * 255)), std::uint8_t(std::lround(c.barColor.green * 255)),
                               std::uint8_t(std::lround(c.barColor.blue * 255)), 255}));
        // The same x at a height of 30 lies on the navigation bar, so the two bars must meet
        // without a visible seam.
        EXPECT_EQ(driver.pixelAt(edge.x, 30), seen) << "the same colour as the navigation bar above";
        EXPECT_FALSE(search.searchField()->backgroundColor()) << "the field keeps its own white before 13";

        // Cancel is first shown after the theme was applied, and applyStyle() is not called again,
        // so the button has to take its colour and font from what the search bar already holds.
        search.setShowsCancelButton(true);
        driver.settle();
        UIButton* cancel = search.cancelButton();
        ASSERT_TRUE(cancel);
        expectColor(cancel->currentTitleColor(), c.buttons, "Cancel");
        EXPECT_EQ(cancel->titleLabel()->font(), theme->buttonTitleFont());
        driver.snap(std::string("themed-search-") + c.bar + ".png");
    }

    // From 13 the field is painted white over the bar.
    UIDriver driver;
    // The profile is copied, changed in one field and set again, so the rest of the device stays
    // as it was. The version must be in place before the theme is installed and the bar is built.
    DeviceProfile profile = UIDevice::currentDevice().profile();
    profile.systemVersion = "13.0";
    UIDevice::currentDevice().setProfile(profile);
    const ThemePtr theme = installTheme();
    auto screen = std::make_shared<SearchScreen>();
    auto navigation = std::make_shared<UINavigationController>(screen);
    driver.setRoot(navigation);
    theme->applyStyle(*screen);
    expectColor(screen->search->searchField()->backgroundColor().value(), grey(1), "field from 13");

    // A screen that is no grid keeps its search bar as the platform draws it.
    auto plain = std::make_shared<UIViewController>();
    auto other = std::make_shared<UISearchBar>();
    plain->view()->addSubview(other);
    auto plainNavigation = std::make_shared<UINavigationController>(plain);
    // The bar sits in the view, but the screen does not implement ThemedSearchBarScreen: the theme
    // asks that interface for the bar and does not search the subviews.
    theme->applyStyle(*plain);
    EXPECT_FALSE(other->barTintColor());
}

TEST_F(ThemeTest, BarToolbarsAreFlatOrTintedByTheGradientPreference) {
    UIDriver driver;
    const ThemePtr theme = installTheme();
    UIToolbar flat;
    theme->applyStyleForToolbar(flat);
    ASSERT_TRUE(flat.backgroundImage());
    expectColor(flat.backgroundColor().value(), bytes(0, 144, 223), "flat toolbar");
    // The preference changes after the theme was made, and the same theme is used on:
    // applyStyleForToolbar() looks at the gradient setting each time it runs.
    Preferences().setGradient(true);
    // A new toolbar, since the first one already carries a picture and a background colour; here
    // neither may be set at all.
    UIToolbar tinted;
    theme->applyStyleForToolbar(tinted);
    EXPECT_FALSE(tinted.backgroundImage());
    EXPECT_FALSE(tinted.backgroundColor());
    expectColor(tinted.tintColor(), bytes(0, 144, 223), "tinted toolbar");

    // The bar-themed image styling: "bg_navbarBlue" from the bundle behind both bars and the
    // search bar.
    Preferences().setGradient(false);
    auto screen = std::make_shared<SearchScreen>();
    screen->setTitle("Bridges");
    auto navigation = std::make_shared<UINavigationController>(screen);
    theme->applyStyleImage(*screen);
    ASSERT_TRUE(navigation->navigationBar()->backgroundImage());
    // Only the blue channel is read; 223 is that of the theme's blue, which tells that the picture
    // has real content.
    EXPECT_EQ(navigation->navigationBar()->backgroundImage()->bitmap().pixel(4, 43).b, 223);
    // One image is shared by both bars and the search bar: the image handles are compared, not the
    // pixels.
    EXPECT_EQ(navigation->toolbar()->backgroundImage(), navigation->navigationBar()->backgroundImage());
    EXPECT_EQ(screen->search->backgroundImage(), navigation->navigationBar()->backgroundImage());
    expectColor(navigation->navigationBar()->titleTextAttributes().foregroundColor.value(), grey(1), "title colour");

    // The next screen's way back is drawn on the theme's button and still names this one.
    const UIBarButtonItemPtr& back = screen->navigationItem()->backBarButtonItem();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "Bridges");
    // The comparison also asks that ButtonBackGround() gives the same image on repeated calls
    // rather than drawing a new one.
    EXPECT_EQ(back->backButtonBackgroundImageForState(UIControlStateNormal), theme->ButtonBackGround());

    // With the gradient the search bar is tinted like the bars, its picture gone.
    Preferences().setGradient(true);
    // The same screen is styled a second time, so this pass has to take away the search bar
    // picture that the first one left there.
    theme->applyStyleImage(*screen);
    EXPECT_FALSE(screen->search->backgroundImage());
    expectColor(screen->search->tintColor(), bytes(0, 144, 223), "tinted search bar");
}

TEST_F(ThemeTest, ReloadingRestylesEveryScreenOfTheStack) {
    UIDriver driver;
    installTheme();
    auto first = std::make_shared<UIViewController>();
    auto second = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(first);
    // Pushed without animation, so the second screen is on top of the stack straight away.
    navigation->pushViewController(second, false);
    driver.setRoot(navigation);
    // The lambda holds its own reference to the navigation controller and keeps the whole stack
    // alive for as long as the delegate keeps the source. It names only the top screen.
    delegate()->setVisibleViewControllerSource([navigation] { return navigation->visibleViewController(); });
    std::vector<UIViewController*> restyled;
    // The hook writes into a local vector by reference, so it must be taken out again before the
    // test ends, as happens right after the reload.
    Theme::setRestyleHook([&restyled](UIViewController& controller) { restyled.push_back(&controller); });

    // The Default bar follows the image theme, so this one change to Red moves the bar colour as
    // well.
    setThemes("Default", "Red");
    Theme::reloadStyle();
    Theme::setRestyleHook(nullptr);
    expectColor(navigation->navigationBar()->barTintColor().value(), bytes(220, 39, 22), "restyled bar");
    expectColor(delegate()->currentStyle()->toolbarColor(), bytes(220, 39, 22), "the same theme, derived again");
    // Each screen is restyled once, from the bottom of the stack to the top, the covered first
    // screen included.
    EXPECT_EQ(restyled, (std::vector<UIViewController*>{first.get(), second.get()}));
}

TEST_F(ThemeTest, AThemedScreenRendersWithItsColours) {
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        const ThemePtr theme = installTheme();
        auto screen = std::make_shared<UIViewController>();
        screen->setTitle("Bridges");
        auto navigation = std::make_shared<UINavigationController>(screen);
        screen->view()->setBackgroundColor(theme->BackColor());
        // The flexible space pushes Add to the left end and Refresh to the right, which leaves the
        // middle of the toolbar empty for the pixel check below.
        screen->setToolbarItems({UIBarButtonItem::initWithTitle("Add", UIBarButtonItemStyle::Plain, {}),
                                 UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {}),
                                 UIBarButtonItem::initWithTitle("Refresh", UIBarButtonItemStyle::Plain, {})});
        // A navigation controller keeps its toolbar hidden until told otherwise; without this the
        // pixel near the bottom edge would show the screen's background.
        navigation->setToolbarHidden(false);
        auto tile = std::make_shared<UILabel>(CGRectMake(20, 20, 220, 120));
        tile->setText("Office bridge");
        tile->setFont(theme->MetroRowLabelFont());
        tile->setTextColor(theme->MetroRowLabelForeColor());
        tile->setBackgroundColor(theme->toolbarColor());
        tile->setTextAlignment(NSTextAlignment::Center);
        screen->view()->addSubview(tile);
        // Styled before it becomes the root, the other way round from the search bar test; both
        // orders have to work.
        theme->applyStyle(*screen);
        driver.setRoot(navigation);

        const std::string path = driver.snap(std::string("themed-bridges-") + device + ".png");
        const CGSize size = driver.window().bounds().size;
        const RGBA8 blue{0, 144, 223, 255};
        EXPECT_EQ(driver.pixelAt(4, 30), blue) << device << ": navigation bar, " << path;
        EXPECT_EQ(driver.pixelAt(size.width / 2, size.height - 4), blue) << device << ": toolbar";
        // The TinyGrid pattern behind the content: its light grey, or its grid lines.
        const RGBA8 background = driver.pixelAt(size.width - 30, size.height / 2);
        EXPECT_TRUE(background == (RGBA8{240, 240, 240, 255}) || background == (RGBA8{226, 226, 226, 255}))
            << device << ": " << int(background.r);
        EXPECT_TRUE(driver.viewWithText("Office bridge")) << device;
        for (const char* item : {"Add", "Refresh"}) {
            // The driver returns a general view, so the cast checks that the title is drawn by a
            // label; null, for no view or another kind, stops the test before textColor() is read.
            const auto* title = dynamic_cast<const UILabel*>(driver.viewWithText(item));
            ASSERT_TRUE(title) << device << ": " << item;
            expectColor(title->textColor(), grey(1), std::string(device) + ": " + item + " reads on the blue bar");
        }
    }
}

}  // namespace
