#pragma once

// The look of the whole application: colours, fonts, an image and a size that every view
// reads when it builds itself, and the operations that push them into the bars, switches and
// status bar. Nothing is stored: loadStyle derives every value from the preferences (bar,
// image and background names) by fixed colour rules on the palette and on luminance.
//
// One instance at a time, held by the application delegate (currentStyle). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

class UINavigationBar;
class UISearchBar;
class UISwitch;
class UIToolbar;
class UIViewController;

class Theme;
using ThemePtr = std::shared_ptr<Theme>;

// A screen whose search bar is styled with its bars: the grid screens, which live in a
// layer above the theme.
class ThemedSearchBarScreen {
public:
    virtual ~ThemedSearchBarScreen() = default;
    // nullptr while the screen has none.
    virtual UISearchBar* themedSearchBar() const = 0;
};

class Theme {
public:
    // A new theme on which loadStyle has run.
    static ThemePtr getDefaultTheme();
    // Derives every value again from the current preferences, then sets the navigation-bar
    // defaults for the whole application and applies the status bar. Views built afterwards
    // see the new values; views already on screen change when they are styled again.
    void loadStyle();
    // Derives and applies the delegate's current theme again, and restyles every screen of
    // the visible navigation stack (the bars here; the rest through the restyle hook).
    static void reloadStyle();
    // What the screen framework adds to a restyle: backgrounds, grids and toolbars of its
    // own screens. Called for each controller of the stack after applyStyle.
    static void setRestyleHook(std::function<void(UIViewController&)> hook);

    // The random source behind the randomly drawn colours (tests make it deterministic):
    // answers a number from 0 to 2^31 - 1. nullptr restores the C library's, seeded once
    // with the time.
    static void setRandomSource(std::function<long()> source);
    // The next number of that source; the charts draw their random colours from it too.
    static long nextRandom();

    // ----- Styling a screen (nothing happens when it has no navigation controller) -----

    void applyStyle(UIViewController& controller);
    // Its navigation bar, toolbar and (on a grid screen) search bar in the bar colour; back
    // buttons, bar buttons in search bars, carets and switches from then on.
    void applyiOS7Style(UIViewController& controller);
    // Bars drawn from the bar-themed "bg_navbar" image (or tinted, with the gradient
    // preference on), and a back item drawn on ButtonBackGround.
    void applyStyleImage(UIViewController& controller);

    // ----- Styling one control -----

    void applyStyleToNavigatioBar(UINavigationBar& bar);
    void applyiOS7StyleForToolbar(UIToolbar& toolbar);
    // With the bar colour: tinted when the gradient preference is on, else a flat bar.
    void applyStyleForToolbar(UIToolbar& toolbar);
    void applyStyleForSwitch(UISwitch& control);
    // Hidden unless the statusbar preference is on; dark content over light bars.
    void applyStyleToStatusBar();
    // Dark content when the bar colour's luminance is above the single-precision 0.8, else
    // light content. The base view controller asks the same.
    UIStatusBarStyle statusBarStyle() const { return statusBarStyleOver(toolbarColor_); }
    static UIStatusBarStyle statusBarStyleOver(const UIColor& barColor);

    // ----- Values -----

    // Bar buttons: buttonTitleColor in buttonTitleFont.
    NSTextAttributes buttonTextAttributes() const;
    // Navigation-bar titles: labelColor in MetroRowLabelFont.
    NSTextAttributes navbarTitleTextAttributes() const;
    UIColor titleColor() const { return toolbarButtonColor_; }
    UIColor labelColor() const { return titleColor(); }
    // "bg_navbar_button" tinted with buttonTitleColor.
    UIImagePtr getBackButton() const;
    // A picture of the size: a rounded rectangle (corner radius 5) over all of it, filled with
    // fillColor and stroked with color at borderWidth; transparent outside; screen scale.
    UIImagePtr getRectangle(const UIColor& color, const UIColor& fillColor, CGSize size, double borderWidth) const;
    UIImagePtr colorImage(const UIColor& color, CGSize size) const;
    // A straight line in the context's stroke colour and width.
    void drawLine(CGContext& context, CGPoint from, CGPoint to) const;

    // ----- The derived properties -----

    const UIColor& BackColor() const { return BackColor_; }
    void setBackColor(UIColor v) { BackColor_ = std::move(v); }
    const UIColor& MetroRowBackColor() const { return MetroRowBackColor_; }
    void setMetroRowBackColor(UIColor v) { MetroRowBackColor_ = std::move(v); }
    const UIColor& RowHighLightColor() const { return RowHighLightColor_; }
    void setRowHighLightColor(UIColor v) { RowHighLightColor_ = std::move(v); }
    const UIColor& AnimateColor() const { return AnimateColor_; }
    void setAnimateColor(UIColor v) { AnimateColor_ = std::move(v); }
    const UIFont& MetroRowLabelFont() const { return MetroRowLabelFont_; }
    void setMetroRowLabelFont(UIFont v) { MetroRowLabelFont_ = std::move(v); }
    const UIColor& MetroRowLabelBackColor() const { return MetroRowLabelBackColor_; }
    void setMetroRowLabelBackColor(UIColor v) { MetroRowLabelBackColor_ = std::move(v); }
    const UIColor& MetroRowLabelForeColor() const { return MetroRowLabelForeColor_; }
    void setMetroRowLabelForeColor(UIColor v) { MetroRowLabelForeColor_ = std::move(v); }
    const UIFont& RowLabelHeaderFont() const { return RowLabelHeaderFont_; }
    void setRowLabelHeaderFont(UIFont v) { RowLabelHeaderFont_ = std::move(v); }
    const UIColor& RowLabelHeaderBackColor() const { return RowLabelHeaderBackColor_; }
    void setRowLabelHeaderBackColor(UIColor v) { RowLabelHeaderBackColor_ = std::move(v); }
    const UIColor& RowLabelHeaderForeColor() const { return RowLabelHeaderForeColor_; }
    void setRowLabelHeaderForeColor(UIColor v) { RowLabelHeaderForeColor_ = std::move(v); }
    const UIFont& RowLabelFont() const { return RowLabelFont_; }
    void setRowLabelFont(UIFont v) { RowLabelFont_ = std::move(v); }
    const UIColor& RowLabelBackColor() const { return RowLabelBackColor_; }
    void setRowLabelBackColor(UIColor v) { RowLabelBackColor_ = std::move(v); }
    const UIColor& RowLabelForeColor() const { return RowLabelForeColor_; }
    void setRowLabelForeColor(UIColor v) { RowLabelForeColor_ = std::move(v); }
    const UIColor& DetailRowLabelBackColor() const { return DetailRowLabelBackColor_; }
    void setDetailRowLabelBackColor(UIColor v) { DetailRowLabelBackColor_ = std::move(v); }
    const UIColor& DetailRowLabelForeColor() const { return DetailRowLabelForeColor_; }
    void setDetailRowLabelForeColor(UIColor v) { DetailRowLabelForeColor_ = std::move(v); }
    const UIColor& RowBorderColor() const { return RowBorderColor_; }
    void setRowBorderColor(UIColor v) { RowBorderColor_ = std::move(v); }
    const UIFont& DetailRowLabelFont() const { return DetailRowLabelFont_; }
    void setDetailRowLabelFont(UIFont v) { DetailRowLabelFont_ = std::move(v); }
    const UIFont& SectionHeaderFont() const { return SectionHeaderFont_; }
    void setSectionHeaderFont(UIFont v) { SectionHeaderFont_ = std::move(v); }
    const UIColor& SectionHeaderBackColor() const { return SectionHeaderBackColor_; }
    void setSectionHeaderBackColor(UIColor v) { SectionHeaderBackColor_ = std::move(v); }
    const UIColor& SectionHeaderForeColor() const { return SectionHeaderForeColor_; }
    void setSectionHeaderForeColor(UIColor v) { SectionHeaderForeColor_ = std::move(v); }
    float RowBorderWidth() const { return RowBorderWidth_; }
    void setRowBorderWidth(float v) { RowBorderWidth_ = v; }
    const UIColor& toolbarColor() const { return toolbarColor_; }
    void setToolbarColor(UIColor v) { toolbarColor_ = std::move(v); }
    const UIColor& RowHeaderBackColor() const { return RowHeaderBackColor_; }
    void setRowHeaderBackColor(UIColor v) { RowHeaderBackColor_ = std::move(v); }
    const UIColor& RowBackColor() const { return RowBackColor_; }
    void setRowBackColor(UIColor v) { RowBackColor_ = std::move(v); }
    const UIColor& RowAlternateBackColor() const { return RowAlternateBackColor_; }
    void setRowAlternateBackColor(UIColor v) { RowAlternateBackColor_ = std::move(v); }
    const UIColor& SearchBarColor() const { return SearchBarColor_; }
    void setSearchBarColor(UIColor v) { SearchBarColor_ = std::move(v); }
    const UIImagePtr& ButtonBackGround() const { return ButtonBackGround_; }
    void setButtonBackGround(UIImagePtr v) { ButtonBackGround_ = std::move(v); }
    const UIColor& dimmedToolbarColor() const { return dimmedToolbarColor_; }
    void setDimmedToolbarColor(UIColor v) { dimmedToolbarColor_ = std::move(v); }
    const UIColor& imageColor() const { return imageColor_; }
    void setImageColor(UIColor v) { imageColor_ = std::move(v); }
    const UIFont& inputFont() const { return inputFont_; }
    void setInputFont(UIFont v) { inputFont_ = std::move(v); }
    const UIFont& smallFont() const { return smallFont_; }
    void setSmallFont(UIFont v) { smallFont_ = std::move(v); }
    const UIColor& toolbarButtonColor() const { return toolbarButtonColor_; }
    void setToolbarButtonColor(UIColor v) { toolbarButtonColor_ = std::move(v); }
    const UIColor& buttonTitleColor() const { return buttonTitleColor_; }
    void setButtonTitleColor(UIColor v) { buttonTitleColor_ = std::move(v); }
    const UIFont& buttonTitleFont() const { return buttonTitleFont_; }
    void setButtonTitleFont(UIFont v) { buttonTitleFont_ = std::move(v); }
    const UIFont& labelFont() const { return labelFont_; }
    void setLabelFont(UIFont v) { labelFont_ = std::move(v); }
    const UIFont& RowLabelHeaderFont1() const { return RowLabelHeaderFont1_; }
    void setRowLabelHeaderFont1(UIFont v) { RowLabelHeaderFont1_ = std::move(v); }
    const UIFont& subbuttonTitleFont() const { return subbuttonTitleFont_; }
    void setSubbuttonTitleFont(UIFont v) { subbuttonTitleFont_ = std::move(v); }
    const UIFont& popupMenuFont() const { return popupMenuFont_; }
    void setPopupMenuFont(UIFont v) { popupMenuFont_ = std::move(v); }
    const UIColor& MetroRowSubLabelColor() const { return MetroRowSubLabelColor_; }
    void setMetroRowSubLabelColor(UIColor v) { MetroRowSubLabelColor_ = std::move(v); }

private:
    UIColor BackColor_;
    UIColor MetroRowBackColor_;
    UIColor RowHighLightColor_;
    UIColor AnimateColor_;
    UIFont MetroRowLabelFont_;
    UIColor MetroRowLabelBackColor_;
    UIColor MetroRowLabelForeColor_;
    UIFont RowLabelHeaderFont_;
    UIColor RowLabelHeaderBackColor_;
    UIColor RowLabelHeaderForeColor_;
    UIFont RowLabelFont_;
    UIColor RowLabelBackColor_;
    UIColor RowLabelForeColor_;
    UIColor DetailRowLabelBackColor_;
    UIColor DetailRowLabelForeColor_;
    UIColor RowBorderColor_;
    UIFont DetailRowLabelFont_;
    UIFont SectionHeaderFont_;
    UIColor SectionHeaderBackColor_;
    UIColor SectionHeaderForeColor_;
    float RowBorderWidth_ = 0.25f;
    UIColor toolbarColor_;
    UIColor RowHeaderBackColor_;
    UIColor RowBackColor_;
    UIColor RowAlternateBackColor_;
    UIColor SearchBarColor_;
    UIImagePtr ButtonBackGround_;
    UIColor dimmedToolbarColor_;
    UIColor imageColor_;
    UIFont inputFont_;
    UIFont smallFont_;
    UIColor toolbarButtonColor_;
    UIColor buttonTitleColor_;
    UIFont buttonTitleFont_;
    UIFont labelFont_;
    UIFont RowLabelHeaderFont1_;
    UIFont subbuttonTitleFont_;
    UIFont popupMenuFont_;
    UIColor MetroRowSubLabelColor_;
};
