/*
 * Derives the application's colours and fonts from the delegate's bar, image and tile colours and
 * puts them on bars, search fields, switches and the status bar. loadStyle computes them in a
 * fixed order, later colours resting on earlier ones, and registers appearance defaults for
 * navigation bars. reloadStyle repeats that on the current theme and restyles the visible
 * navigation stack through applyStyle. The apply methods read the derived members, so loadStyle
 * has to run first. The random source and the restyle hook are function statics, shared by all
 * themes.
 */
#include "foundation/Theme.h"

#include <cmath>
#include <ctime>
#include <cstdlib>

#include "foundation/ColorPalette.h"
#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/UIColor+Palette.h"
#include "foundation/UIImage+Themed.h"
#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIToolbar.h"
#include "support/colour/UIColor+Extras.h"

namespace {

// Above this a bar colour counts as light; the derivation rules compare the double, the
// status bar and switches the single-precision value widened (0.800000011920929).
constexpr double kLight = 0.8;
// The two limits differ for a luminance just above 0.8: 0.80000001 is light to the derivation
// rules and still dark to the status bar and switches.
constexpr double kLightSingle = double(0.8f);

// |lum(a) - lum(b)| taken in single precision.
float luminanceDistance(const UIColor& a, const UIColor& b) { return std::fabs(float(luminance(a)) - float(luminance(b))); }

// A static inside a function is made on first use, so a source can be set at any point of the
// start-up. While it is empty, nextRandom draws from the C library.
std::function<long()>& randomSource() {
    static std::function<long()> source;
    return source;
}

long nextRandom() {
    if (randomSource()) return randomSource()();
    // The initializer of a local static runs once, so the generator is seeded at the first draw
    // that has no source set, and not again. Seeding at each draw would repeat the same number
    // within a second.
    static const bool seeded = [] {
        ::srandom(unsigned(std::time(nullptr)));
        return true;
    }();
    (void)seeded;
    return ::random();
}

// The theme draws its random colours on its own scale, not the colour library's: each
// component is random() x x x 2^-63 (below x x 2^-32), so the dark colour is black and the
// light one a grey at 1 - x, whatever the draw. The library spreads its draws over [0, x] and
// [1 - x, 1], which would give a light-on-light theme bar buttons and a replaced highlight
// of a different, possibly unreadable, colour at every reload.
double randomShare(double x) { return std::ldexp(double(nextRandom()) * x, -63); }

// Three separate statements fix the order of the draws as red, green, blue. As arguments of one
// call they could be evaluated in any order, and a set source would give its numbers to different
// components.
UIColor themeRandomDarkColor(double x) {
    const double red = randomShare(x);
    const double green = randomShare(x);
    const double blue = randomShare(x);
    return UIColor::colorWithRed(red, green, blue, 1);
}

UIColor themeRandomLightColor(double x) {
    const double red = 1 - x + randomShare(x);
    const double green = 1 - x + randomShare(x);
    const double blue = 1 - x + randomShare(x);
    return UIColor::colorWithRed(red, green, blue, 1);
}

// Every colour the theme shades is an RGB palette colour or derived from one.
UIColor darker(const UIColor& color) { return darkerColor(color).value_or(color); }
UIColor lighter(const UIColor& color) { return lighterColor(color).value_or(color); }

// A font name the platform does not know falls back to the system font of the same size, so a
// theme font is always set.
UIFont font(const char* name, double size) { return UIFont::fontWithName(name, size).value_or(UIFont::systemFontOfSize(size)); }

// A delegate without preferences gets a new object for this one call. The delegate itself has to
// exist, since its pointer is used untested.
PreferencesPtr preferences() {
    if (auto current = QuorAppDelegate::ApplicationDelegate()->currentPreferences()) return current;
    return std::make_shared<Preferences>();
}

// A screen takes part by also deriving from ThemedSearchBarScreen. Others give nullptr, and so may
// a screen that has no bar at the moment, so callers test the result.
UISearchBar* searchBarOf(const UIViewController& controller) {
    auto* screen = dynamic_cast<const ThemedSearchBarScreen*>(&controller);
    return screen ? screen->themedSearchBar() : nullptr;
}

std::function<void(UIViewController&)>& restyleHook() {
    static std::function<void(UIViewController&)> hook;
    return hook;
}

}  // namespace

// Loading the style reaches beyond the new object: it replaces navigation bar defaults and sets
// the status bar. The delegate and its colours must be ready before this call, and the caller
// makes the result the current style.
ThemePtr Theme::getDefaultTheme() {
    auto theme = std::make_shared<Theme>();
    theme->loadStyle();
    return theme;
}

void Theme::setRandomSource(std::function<long()> source) { randomSource() = std::move(source); }

// The leading :: picks the function above; without it this method would call itself without end.
long Theme::nextRandom() { return ::nextRandom(); }

void Theme::setRestyleHook(std::function<void(UIViewController&)> hook) { restyleHook() = std::move(hook); }

// Can run again on the same theme, as it reads the preferences and the delegate's colours anew.
// Keep the order when adding members: the button colour comes before the button image, the
// highlight before the caption and sub-label colours, and the fonts before the title attributes.
void Theme::loadStyle() {
    const PreferencesPtr prefs = preferences();
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    const UIColor bar = colorFromComponents(delegate->barColor());
    const UIColor image = colorFromComponents(delegate->imageColor());
    const UIColor tiles = colorFromComponents(delegate->tilesColor());
    const UIColor white = colorFromComponents(ColorPalette::white());
    const UIColor black = colorFromComponents(ColorPalette::black());

    // An unknown background name (an older or hand-edited preferences file) falls back to the
    // default pattern instead of tiling a placeholder.
    const Value background = prefs->background();
    BackColor_ = UIColor::colorWithPatternImage(
        UIImage::imageNamed(ColorPalette::backgroundName(background.isString() ? background.asString() : "")));

    toolbarColor_ = bar;
    SearchBarColor_ = bar;
    dimmedToolbarColor_ = darker(bar);
    imageColor_ = image;

    // The button colour has to stand out from the bar. With a bar at 0.9, an image colour at 0.3
    // is used as it is, but one at 0.85 is too light and gives way to near black. A bar at 0.5, or
    // at exactly 0.8, gets white.
    if (luminance(bar) > kLight) toolbarButtonColor_ = luminance(image) < kLight ? image : themeRandomDarkColor(0.5);
    else toolbarButtonColor_ = white;

    // The caps of 10 points hold the corners of radius 5 and the border unstretched. What
    // stretches is the middle, 51 - 20 = 31 by 27 - 20 = 7 points.
    ButtonBackGround_ = resizableImageWithCapInsets2(getRectangle(toolbarButtonColor_, toolbarColor_, {51, 27}, 2.5),
                                                     UIEdgeInsetsMake(10, 10, 10, 10));

    MetroRowBackColor_ = tiles;
    MetroRowLabelBackColor_ = UIColor::clearColor();

    // The darker of bar and image colour; the bar colour when they are equally bright.
    const UIColor base = luminance(bar) > luminance(image) ? image : bar;
    RowHighLightColor_ = lighter(base);
    AnimateColor_ = darker(base);

    // Captions are white on tiles up to 0.8. On lighter tiles they are near black if the base
    // colour is itself light, and otherwise come from the base: with tiles at 0.9, a base at 0.4
    // and its highlight at 0.5, the caption is the darkened base. The undarkened base serves only
    // when it is brighter than its highlight.
    if (luminance(tiles) <= kLight) MetroRowLabelForeColor_ = white;
    else if (luminance(base) >= kLight) MetroRowLabelForeColor_ = themeRandomDarkColor(0.5);
    else MetroRowLabelForeColor_ = luminance(base) > luminance(RowHighLightColor_) ? base : darker(base);

    // A highlight too close to the captions or the tiles, or too light for them, would not be
    // seen: a darkened random light colour takes its place.
    const bool tooLight = luminance(RowHighLightColor_) > kLight &&
                          (luminance(tiles) > kLight || luminance(MetroRowLabelForeColor_) > kLight);
    // The distance is one of brightness alone, so two different hues can count as too close: a
    // highlight at 0.55 and captions at 0.50 are 0.05 apart and fail the 0.08 limit.
    if (luminanceDistance(RowHighLightColor_, MetroRowLabelForeColor_) < 0.08f ||
        luminanceDistance(RowHighLightColor_, tiles) < 0.08f || tooLight) {
        // With 0.4 each component comes out at about 0.6, and darkening takes the grey further
        // down. The animation colour is derived again, or it would still belong to the highlight
        // just dropped.
        RowHighLightColor_ = darker(themeRandomLightColor(0.4f));
        AnimateColor_ = darker(RowHighLightColor_);
    }

    // Set before the header captions and the bar tint below, which copy it.
    buttonTitleColor_ = titleColor();
    RowHeaderBackColor_ = toolbarColor_;
    RowLabelHeaderForeColor_ = buttonTitleColor_;
    MetroRowLabelFont_ = font("HelveticaNeue-Medium", 17);
    RowLabelHeaderFont_ = font("HelveticaNeue-Medium", 14);
    RowLabelHeaderBackColor_ = UIColor::clearColor();
    RowLabelFont_ = font("HelveticaNeue", 13);
    RowLabelBackColor_ = UIColor::clearColor();
    RowLabelForeColor_ = UIColor::blackColor();
    DetailRowLabelBackColor_ = white;
    DetailRowLabelForeColor_ = black;
    RowBorderColor_ = colorFromComponents(ColorPalette::darkBrown());
    DetailRowLabelFont_ = font("HelveticaNeue-Medium", 15);
    SectionHeaderFont_ = font("HelveticaNeue-Medium", 15);
    SectionHeaderBackColor_ = BackColor_;
    SectionHeaderForeColor_ = black;
    RowBorderWidth_ = 0.25f;
    RowBackColor_ = UIColor::lightGrayColor();
    RowAlternateBackColor_ = white;
    inputFont_ = font("HelveticaNeue", 13);
    smallFont_ = font("HelveticaNeue", 10);
    buttonTitleFont_ = font("HelveticaNeue", 13);
    labelFont_ = font("HelveticaNeue", 14);
    RowLabelHeaderFont1_ = font("HelveticaNeue", 14);
    subbuttonTitleFont_ = font("HelveticaNeue", 11);
    popupMenuFont_ = font("HelveticaNeue-Medium", 13);

    // Sub-labels are black unless black would be lost on the tile or its highlight. Tiles at 0.2
    // are within 0.25 of black and take the caption colour; tiles at 0.6 with a highlight at 0.5
    // keep black. This must follow the replacement of the highlight above, as it judges the final
    // one.
    MetroRowSubLabelColor_ =
        luminanceDistance(black, RowHighLightColor_) < 0.25f || luminanceDistance(black, tiles) < 0.25f ? MetroRowLabelForeColor_
                                                                                                      : black;

    // Every navigation bar of the application from now on.
    const UIColor barTint = toolbarColor_, tint = buttonTitleColor_;
    // The functions registered below hold copies of these values, so they do not need this theme
    // to stay alive. For the same reason they do not follow later changes to its members: a new
    // style has to register them again.
    const NSTextAttributes titles = navbarTitleTextAttributes();
    UIAppearance::set<UINavigationBar>("barTintColor", [barTint](UINavigationBar& b) { b.setBarTintColor(barTint); });
    UIAppearance::set<UINavigationBar>("translucent", [](UINavigationBar& b) { b.setTranslucent(false); });
    UIAppearance::set<UINavigationBar>("tintColor", [tint](UINavigationBar& b) { b.setTintColor(tint); });
    UIAppearance::set<UINavigationBar>("barStyle", [](UINavigationBar& b) { b.setBarStyle(UIBarStyle::Black); });
    UIAppearance::set<UINavigationBar>("titleTextAttributes", [titles](UINavigationBar& b) { b.setTitleTextAttributes(titles); });

    applyStyleToStatusBar();
}

// Works on the theme the delegate already holds, so whoever shares that object sees the new
// colours. Appearance defaults alone would not do, because bars already on screen keep what they
// took earlier; hence the walk through the navigation stack.
void Theme::reloadStyle() {
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    const ThemePtr theme = delegate->currentStyle();
    if (!theme) return;
    theme->loadStyle();
    theme->applyStyleToStatusBar();
    const auto visible = delegate->currentViewController();
    if (!visible) return;
    // Asking for view() would load a view that does not exist yet, so the test comes first.
    if (visible->isViewLoaded()) visible->view()->setNeedsDisplay();
    UINavigationController* navigation = visible->navigationController();
    if (!navigation) return;
    // The loop runs over a copy of the stack, so a hook that pushes or pops a screen does not
    // invalidate it. The hook comes after applyStyle and can therefore adjust what the theme has
    // just set.
    for (const auto& controller : std::vector(navigation->viewControllers())) {
        theme->applyStyle(*controller);
        if (restyleHook()) restyleHook()(*controller);
    }
}

void Theme::applyStyle(UIViewController& controller) {
    if (!controller.navigationController()) return;
    applyiOS7Style(controller);
}

// Called for one controller, but much of its effect is wider: the navigation bar and toolbar are
// shared by the whole stack, and the defaults for text fields, text views and switches hold for
// the application.
void Theme::applyiOS7Style(UIViewController& controller) {
    UINavigationController* navigation = controller.navigationController();
    if (!navigation) return;
    UINavigationBar* bar = navigation->navigationBar();
    bar->setTranslucent(false);
    bar->setTintColor(buttonTitleColor_);
    bar->setBarTintColor(toolbarColor_);
    bar->setBarStyle(UIBarStyle::Black);

    if (UISearchBar* search = searchBarOf(controller)) {
        search->setBarTintColor(toolbarColor_);
        search->setTintColor(buttonTitleColor_);
        // The search field can be reached through the search bar from system version 13 on; before
        // that it keeps its own background.
        if (UIDevice::currentDevice().systemMajorVersion() >= 13)
            search->searchField()->setBackgroundColor(colorFromComponents(ColorPalette::white()));
    }
    // The Cancel of search bars; this platform's bar buttons have no background image to clear
    // (the button-border preference always answers YES). A Cancel already made keeps what it
    // first took from the defaults, so a restyle sets it too: white on a white bar would vanish.
    const NSTextAttributes items = buttonTextAttributes();
    if (UISearchBar* search = searchBarOf(controller)) search->cancelItem()->setTitleTextAttributes(items, UIControlStateNormal);
    // Limited to buttons inside search bars; those of navigation bars get their own registration
    // below, and buttons elsewhere are left alone.
    UIAppearance::setWhenContainedIn<UIBarButtonItem, UISearchBar>(
        "titleTextAttributes", [items](UIBarButtonItem& item) { item.setTitleTextAttributes(items, UIControlStateNormal); });

    applyiOS7StyleForToolbar(*navigation->toolbar());

    bar->setTitleTextAttributes(navbarTitleTextAttributes());
    applyStyleToNavigatioBar(*bar);

    // Back buttons and other items of navigation bars.
    UIAppearance::setWhenContainedIn<UIBarButtonItem, UINavigationBar>(
        "titleTextAttributes", [items](UIBarButtonItem& item) { item.setTitleTextAttributes(items, UIControlStateNormal); });

    // The content takes the bar's colour as its tint, the reverse of the bar, whose items take the
    // button title colour. This call also loads the controller's view if it was not loaded yet.
    controller.view()->setTintColor(toolbarColor_);
    const UIColor caret = imageColor_, switchTint = buttonTitleColor_;
    UIAppearance::set<UITextField>("tintColor", [caret](UITextField& field) { field.setTintColor(caret); });
    UIAppearance::set<UITextView>("tintColor", [caret](UITextView& text) { text.setTintColor(caret); });
    UIAppearance::set<UISwitch>("onTintColor", [switchTint](UISwitch& control) { control.setOnTintColor(switchTint); });
}

// Styles the bars through images instead of bar tints. Each branch undoes what the other sets,
// images against tints, so the preference can change between two calls without leaving a mixture
// behind.
void Theme::applyStyleImage(UIViewController& controller) {
    UINavigationController* navigation = controller.navigationController();
    if (!navigation) return;
    UINavigationBar* bar = navigation->navigationBar();
    UIToolbar* toolbar = navigation->toolbar();
    UISearchBar* search = searchBarOf(controller);
    if (preferences()->gradient()) {
        bar->setBackgroundImage(nullptr);
        toolbar->setBackgroundImage(nullptr);
        if (search) search->setBackgroundImage(nullptr);
        bar->setTintColor(toolbarColor_);
        toolbar->setTintColor(toolbarColor_);
        if (search) search->setTintColor(toolbarColor_);
    } else {
        bar->setTintColor(std::nullopt);
        toolbar->setTintColor(std::nullopt);
        if (search) search->setTintColor(std::nullopt);
        UIImagePtr background = resizableImageWithCapInsets2(barthemedimageNamed("bg_navbar"), UIEdgeInsetsMake(10, 10, 10, 10));
        bar->setBackgroundImage(background);
        toolbar->setBackgroundImage(background);
        if (search) search->setBackgroundImage(background);
    }
    // The way back from the next screen, on the theme's button.
    auto back = UIBarButtonItem::initWithTitle(controller.navigationItem()->title(), UIBarButtonItemStyle::Plain, {});
    back->setBackButtonBackgroundImage(ButtonBackGround_, UIControlStateNormal);
    controller.navigationItem()->setBackBarButtonItem(back);
    // Starting from the bar's present attributes keeps the title font; only the colour changes.
    NSTextAttributes titles = bar->titleTextAttributes();
    titles.foregroundColor = toolbarButtonColor_;
    bar->setTitleTextAttributes(titles);
}

// Needs nothing but the bar, so it also serves one that has no controller at hand. The bar is made
// opaque because a translucent one would mix its colour with the content beneath.
void Theme::applyStyleToNavigatioBar(UINavigationBar& bar) {
    bar.setBarTintColor(toolbarColor_);
    bar.setTintColor(buttonTitleColor_);
    bar.setTitleTextAttributes(navbarTitleTextAttributes());
    bar.setTranslucent(false);
}

void Theme::applyiOS7StyleForToolbar(UIToolbar& toolbar) {
    toolbar.setBarTintColor(toolbarColor_);
    toolbar.setBackgroundColor(toolbarColor_);
    toolbar.sizeToFit();
    toolbar.setTintColor(buttonTitleColor_);
    toolbar.setTranslucent(false);
}

void Theme::applyStyleForToolbar(UIToolbar& toolbar) {
    if (preferences()->gradient()) {
        toolbar.setBackgroundImage(nullptr);
        // Clears the colour that the other branch may have left from an earlier call.
        toolbar.setBackgroundColor(std::nullopt);
        toolbar.setTintColor(toolbarColor_);
    } else {
        toolbar.setTintColor(std::nullopt);
        // An empty image is not the same as nullptr: nullptr brings back the standard background,
        // while an empty one replaces it with nothing, so that the plain colour set next shows.
        toolbar.setBackgroundImage(std::make_shared<UIImage>(Bitmap(0, 0)));
        toolbar.setBackgroundColor(toolbarColor_);
    }
}

// Sets this one switch directly, with other colours than the default from applyiOS7Style. On a bar
// at 0.9 the bar colour would be too pale to show the switch as on, so the image colour is used; a
// bar at 0.5 lends its own.
void Theme::applyStyleForSwitch(UISwitch& control) {
    control.setOnTintColor(luminance(toolbarColor_) > kLightSingle ? imageColor_ : toolbarColor_);
}

void Theme::applyStyleToStatusBar() {
    UIApplication& application = UIApplication::sharedApplication();
    application.setStatusBarHidden(!preferences()->statusbar());
    application.setStatusBarStyle(statusBarStyle());
}

// Default draws dark text, for a light bar; LightContent draws light text, for the rest.
UIStatusBarStyle Theme::statusBarStyleOver(const UIColor& barColor) {
    return luminance(barColor) > kLightSingle ? UIStatusBarStyle::Default : UIStatusBarStyle::LightContent;
}

NSTextAttributes Theme::buttonTextAttributes() const {
    NSTextAttributes attributes;
    attributes.foregroundColor = buttonTitleColor_;
    attributes.font = buttonTitleFont_;
    return attributes;
}

NSTextAttributes Theme::navbarTitleTextAttributes() const {
    NSTextAttributes attributes;
    attributes.foregroundColor = labelColor();
    attributes.font = MetroRowLabelFont_;
    return attributes;
}

UIImagePtr Theme::getBackButton() const { return maskImage("bg_navbar_button", buttonTitleColor_); }

// Not opaque, so the area outside the rounded corners stays transparent; scale 0 stands for the
// screen's own scale. The image must be taken before the context ends, and each begin needs its
// end.
UIImagePtr Theme::getRectangle(const UIColor& color, const UIColor& fillColor, CGSize size, double borderWidth) const {
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    CGContext& context = *UIGraphicsGetCurrentContext();
    const CGRect whole = CGRectMake(0, 0, size.width, size.height);
    context.beginPath();
    context.addRoundedRect(whole, 5);
    context.setFillColor(fillColor.cgColor());
    context.fillPath();
    // Filling uses up the path, so the outline is built again. It is stroked after the fill to lie
    // on top, centred on the image's edge: of a width of 2.5, the outer 1.25 is cut off along the
    // straight sides.
    context.beginPath();
    context.addRoundedRect(whole, 5);
    context.setStrokeColor(color.cgColor());
    context.setLineWidth(borderWidth);
    context.strokePath();
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

UIImagePtr Theme::colorImage(const UIColor& color, CGSize size) const { return imageWithColor(color, size); }

// Uses the stroke colour and width already set in the context, and drops any path the caller had
// begun there.
void Theme::drawLine(CGContext& context, CGPoint from, CGPoint to) const {
    context.beginPath();
    context.moveTo(from.x, from.y);
    context.lineTo(to.x, to.y);
    context.strokePath();
}
