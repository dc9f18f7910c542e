/*
 * Lets the user choose a colour by dragging on a hue and saturation map, dragging on a brightness
 * bar, or typing HSV, RGB or hex values. All these ways end in setSelectedColor, which stores the
 * colour and has setColorValues refill the fields, the swatch, the bar and the map, and recompute
 * hsvColor_. The markers are placed separately by moveSelectors, which reads hsvColor_ and so has
 * to come after. movingView_ remembers which marker is being dragged and entryField_ which field
 * is being typed in; while the latter is set, touches do not pick colours. Save and Cancel go to
 * the delegate.
 */
#include "toolkit/ColorPickerController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITouch.h"

namespace {

// Halves away from zero, on the value in single precision.
std::int32_t roundSingle(double value) { return std::int32_t(std::lround(float(value))); }

// A finger dragged past an edge of the map or the bar thus gives the value at that edge.
double clampUnit(double value) { return std::clamp(value, 0.0, 1.0); }

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The number fields are narrow: their text runs close to the line border, in a font whose
// three digits fit the 35 points.
class NumberField : public UITextField {
public:
    using UITextField::UITextField;
    // A field 35 points wide keeps 31 for its text.
    CGRect textRectForBounds(CGRect bounds) const override { return CGRectInset(bounds, 2, 0); }
};

// Text of nothing but white space comes out empty, as first then runs up to last.
std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && isTrimmed(text[first])) ++first;
    while (last > first && isTrimmed(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

ColorPickerController::ColorPickerController() : selectedColor_(UIColor::whiteColor()) {}

// The colour is set before any view exists; loadView shows it later through setColorValues.
ColorPickerControllerPtr ColorPickerController::initWithColor(UIColor color, std::string title) {
    ColorPickerControllerPtr picker(new ColorPickerController());
    picker->selectedColor_ = std::move(color);
    picker->navigationItem()->setTitle(std::move(title));
    return picker;
}

// Conversions ----------------------------------------------------------------------------------

ColorPickerController::ColorRecord ColorPickerController::rgbColorFromColor(const UIColor& color) {
    // Grey colours come out of getRed with three equal components.
    double red = 0, green = 0, blue = 0, alpha = 0;
    color.getRed(&red, &green, &blue, &alpha);
    ColorRecord rgb;
    // One record type serves both colour spaces: here the hue, saturation and brightness members
    // hold red, green and blue. The whole numbers are cut, not rounded, so a component of 0.5
    // (127.5) gives 127, while the fractions below keep the exact component.
    rgb.hueValue = std::int32_t(red * 255);
    rgb.saturationValue = std::int32_t(green * 255);
    rgb.brightnessValue = std::int32_t(blue * 255);
    rgb.hue = red;
    rgb.saturation = green;
    rgb.brightness = blue;
    return rgb;
}

// Expects a record filled by rgbColorFromColor and works from its fractions, not its whole
// numbers. Red 1, green 0.5, blue 0 gives hue 0.5 * 60 / 1 = 30, saturation 100 and brightness
// 100.
ColorPickerController::ColorRecord ColorPickerController::hsvColorFromRgbColor(const ColorRecord& rgb) {
    const double r = rgb.hue, g = rgb.saturation, b = rgb.brightness;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    ColorRecord hsv;
    // A grey has no largest component to measure from and would divide by zero, so its hue keeps
    // the record's initial value.
    if (mx != mn) {
        if (mx == r) {
            hsv.hueValue = roundSingle((g - b) * 60 / (mx - mn));
            // A red with more blue than green comes out negative: red 1, green 0, blue 0.5 gives
            // -30, which becomes 330. The branches together keep a computed hue between 0 and 359.
            if (hsv.hueValue < 0) hsv.hueValue += 360;
        } else if (mx == g) {
            hsv.hueValue = roundSingle((b - r) * 60 / (mx - mn) + 120);
        } else {
            hsv.hueValue = roundSingle((r - g) * 60 / (mx - mn) + 240);
        }
    }
    // Black has a largest component of 0, which cannot be divided by; its saturation is set to 0.
    hsv.saturationValue = mx == 0 ? 0 : roundSingle((1 - mn / mx) * 100);
    hsv.brightnessValue = roundSingle(mx * 100);
    // The fractions are rebuilt from the rounded numbers, so they move in steps of one degree or
    // one per cent and agree with what the fields show. A hue of 30 becomes 30 / 360, about 0.083.
    hsv.hue = float(hsv.hueValue) / 360.0f;
    hsv.saturation = float(hsv.saturationValue) / 100.0f;
    hsv.brightness = float(hsv.brightnessValue) / 100.0f;
    return hsv;
}

ColorPickerController::ColorRecord ColorPickerController::hsvColorFromColor(const UIColor& color) {
    return hsvColorFromRgbColor(rgbColorFromColor(color));
}

std::string ColorPickerController::hexValueFromRgbColor(const ColorRecord& rgb) {
    // Two capital digits for each component, padded with a zero: 255, 127 and 0 give FF7F00.
    return stringWithFormat("%02X%02X%02X", rgb.hueValue, rgb.saturationValue, rgb.brightnessValue);
}

std::string ColorPickerController::hexValueFromColor(const UIColor& color) { return hexValueFromRgbColor(rgbColorFromColor(color)); }

// Takes exactly six hexadecimal digits in either case, without surrounding blanks. The check comes
// first because std::stoi throws on text with no digits; the lambda's unsigned char keeps a
// negative char away from std::isxdigit.
std::optional<UIColor> ColorPickerController::colorFromHexValue(const std::string& hex) {
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); })) return std::nullopt;
    auto component = [&hex](std::size_t at) { return float(std::stoi(hex.substr(at, 2), nullptr, 16)) / 255.0f; };
    return UIColor::colorWithRed(component(0), component(2), component(4), 1);
}

// Stricter than colorFromHexValue about case, since small letters are refused, but looser about
// blanks at the ends. Text that passes here converts once it is trimmed.
bool ColorPickerController::isValidHexValue(const std::string& hex) {
    const std::string digits = trimmed(hex);
    return digits.size() == 6 && stringIsValid(digits, "0123456789ABCDEF");
}

// Empty text passes, which lets the user delete the last character of a field.
bool ColorPickerController::stringIsValid(const std::string& text, const std::string& characters) {
    return std::all_of(text.begin(), text.end(), [&characters](char c) { return characters.find(c) != std::string::npos; });
}

// The screen -----------------------------------------------------------------------------------

std::shared_ptr<UITextField> ColorPickerController::makeNumberField(CGRect frame) {
    auto field = std::make_shared<NumberField>(frame);
    field->setFont(UIFont::systemFontOfSize(15));
    field->setTextAlignment(NSTextAlignment::Center);
    field->setBorderStyle(UITextBorderStyle::Line);
    field->setKeyboardType(UIKeyboardType::NumberPad);
    field->setReturnKeyType(UIReturnKeyType::Done);
    field->setAutocorrectionType(UITextAutocorrectionType::No);
    field->setBackgroundColor(UIColor::whiteColor());
    // With the picker as delegate, edits pass through shouldChangeCharactersInRange and the
    // finished value through textFieldDidEndEditing. self() needs the picker to be held by a
    // shared pointer already, so fields are made in loadView and not in the constructor.
    field->setDelegate(std::dynamic_pointer_cast<ColorPickerController>(self()));
    field->setAutoresizingMask(UIViewAutoresizingNone);
    return field;
}

std::shared_ptr<UILabel> ColorPickerController::makeLabel(const std::string& text, CGRect frame) {
    auto label = std::make_shared<UILabel>(frame);
    // The text passed in is the key that the shown text is looked up by.
    label->setText(LocalizedStrings::getLocalizedString(text));
    label->setFont(UIFont::systemFontOfSize(UIFont::systemFontSize()));
    label->setTextAlignment(NSTextAlignment::Right);
    label->setBackgroundColor(UIColor::clearColor());
    label->setAutoresizingMask(UIViewAutoresizingNone);
    return label;
}

void ColorPickerController::loadView() {
    UIViewController* parent = parentViewController();
    // The parent's size is used when its view is already there, else the screen's. The frames
    // below are computed from it once; later changes of size are left to the autoresizing masks.
    const CGRect bounds = parent && parent->isViewLoaded() ? parent->view()->bounds() : UIScreen::mainScreen().bounds();
    const double W = bounds.size.width, H = bounds.size.height;

    auto root = std::make_shared<UIView>(bounds);
    root->setBackgroundColor(UIColor::colorWithWhite(0.9f, 1));
    root->setAutoresizesSubviews(true);
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    // The handlers hold the picker weakly: a strong pointer would let the picker's own buttons
    // keep it alive.
    std::weak_ptr<ColorPickerController> weak = std::dynamic_pointer_cast<ColorPickerController>(self());
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel, [weak](UIBarButtonItem&) {
        if (auto picker = weak.lock()) picker->cancelButtonPressed();
    }));
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Save, [weak](UIBarButtonItem&) {
        if (auto picker = weak.lock()) picker->saveButtonPressed();
    }));

    root->addSubview(makeLabel("HSV", CGRectMake(10, 15, 35, 21)));
    hueField_ = makeNumberField(CGRectMake(50, 10, 35, 31));
    saturationField_ = makeNumberField(CGRectMake(90, 10, 35, 31));
    brightnessField_ = makeNumberField(CGRectMake(130, 10, 35, 31));
    // On a width of 320 the swatch is 135 wide and ends 10 points from the right edge.
    colorView_ = std::make_shared<UIView>(CGRectMake(175, 10, W - 185, 103));
    colorView_->layer()->setCornerRadius(5);
    colorView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(makeLabel("RGB", CGRectMake(10, 51, 35, 21)));
    redField_ = makeNumberField(CGRectMake(50, 46, 35, 31));
    greenField_ = makeNumberField(CGRectMake(90, 46, 35, 31));
    blueField_ = makeNumberField(CGRectMake(130, 46, 35, 31));
    root->addSubview(makeLabel("HEX", CGRectMake(10, 87, 35, 21)));
    hexField_ = makeNumberField(CGRectMake(50, 82, 75, 31));
    // The shared field maker sets a number pad, which has no letters. Capitals are asked for
    // because isValidHexValue refuses small letters.
    hexField_->setKeyboardType(UIKeyboardType::ASCIICapable);
    hexField_->setAutocapitalizationType(UITextAutocapitalizationType::AllCharacters);
    for (const auto& view : {hueField_, saturationField_, brightnessField_, redField_, greenField_, blueField_, hexField_})
        root->addSubview(view);
    root->addSubview(colorView_);

    brightnessView_ = std::make_shared<GradientView>(CGRectMake(10, H - 47, W - 20, 37));
    // These colours last until setColorValues runs at the end of this method.
    brightnessView_->setColors({selectedColor_, UIColor::blackColor()});
    brightnessView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    root->addSubview(brightnessView_);
    horizontalSelector_ = std::make_shared<UIImageView>(UIImage::imageNamed("HorizontalSelector.png"));
    CGSize selectorSize = horizontalSelector_->frame().size;
    horizontalSelector_->setFrame(CGRectMake(10, H - 47, selectorSize.width, selectorSize.height));
    horizontalSelector_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    root->addSubview(horizontalSelector_);

    // The height leaves 10 points above the bar: with a screen of 320 by 480 the map is 300 by
    // 300, ends at 423, and the bar starts at 433.
    mapContainer_ = std::make_shared<UIView>(CGRectMake(10, 123, W - 20, H - 180));
    mapContainer_->setBackgroundColor(UIColor::blackColor());
    mapContainer_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    mapContainer_->setAutoresizesSubviews(true);
    // The crosshair is centred on the chosen point, so near an edge part of it would otherwise
    // stick out of the map.
    mapContainer_->setClipsToBounds(true);
    root->addSubview(mapContainer_);
    hueSaturationView_ = std::make_shared<UIImageView>(mapContainer_->bounds());
    hueSaturationView_->setImage(UIImage::imageNamed("HueSaturationGradient.png"));
    hueSaturationView_->setContentMode(UIViewContentMode::ScaleToFill);
    hueSaturationView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    hueSaturationView_->setOpaque(false);
    mapContainer_->addSubview(hueSaturationView_);
    // Added after the gradient, so it lies on top, and beside it in the container, so fading the
    // gradient does not fade the crosshair.
    crosshairSelector_ = std::make_shared<UIImageView>(UIImage::imageNamed("CrosshairSelector.png"));
    mapContainer_->addSubview(crosshairSelector_);

    setView(root);
    // Needs the views made above. The markers wait for viewDidAppear, when the map and bar have
    // their final size.
    setColorValues();
}

void ColorPickerController::viewDidLoad() {
    OrietnationViewController::viewDidLoad();
    // No extended layout edges: the screen starts below the bars.
}

void ColorPickerController::viewDidAppear(bool animated) {
    OrietnationViewController::viewDidAppear(animated);
    moveSelectors();
}

void ColorPickerController::orientationChanged() {
    OrietnationViewController::orientationChanged();
    if (isViewLoaded()) {
        // moveSelectors reads the sizes of the map and the bar, so the layout for the turned
        // screen has to be finished first.
        view()->layoutIfNeeded();
        moveSelectors();
    }
}

// The picker does not close itself here or on Save; it passes itself to the delegate, and nothing
// happens if the delegate is gone.
void ColorPickerController::cancelButtonPressed() {
    if (auto delegate = delegate_.lock()) delegate->colorPickerCancelled(*this);
}

void ColorPickerController::saveButtonPressed() {
    if (auto delegate = delegate_.lock()) delegate->colorPickerSaved(*this);
}

// Showing the colour ---------------------------------------------------------------------------

void ColorPickerController::setSelectedColor(UIColor color) {
    // This works before the view is loaded too: the colour is kept and setColorValues returns at
    // once. The markers are not moved here, so callers that change the colour follow up with
    // moveSelectors.
    selectedColor_ = std::move(color);
    setColorValues();
}

void ColorPickerController::setColorValues() {
    // The swatch stands for the whole screen here: loadView creates it after the HSV fields, and
    // calls this method once the rest exists.
    if (!colorView_) return;
    colorView_->setBackgroundColor(selectedColor_);
    const ColorRecord rgb = rgbColorFromColor(selectedColor_);
    redField_->setText(stringWithFormat("%i", rgb.hueValue));
    greenField_->setText(stringWithFormat("%i", rgb.saturationValue));
    blueField_->setText(stringWithFormat("%i", rgb.brightnessValue));
    hexField_->setText(hexValueFromRgbColor(rgb));
    // Kept for later: moveSelectors places the markers from it, and a drag on one control takes
    // from it the values that the drag leaves alone.
    hsvColor_ = hsvColorFromRgbColor(rgb);
    hueField_->setText(stringWithFormat("%i", hsvColor_.hueValue));
    saturationField_->setText(stringWithFormat("%i", hsvColor_.saturationValue));
    brightnessField_->setText(stringWithFormat("%i", hsvColor_.brightnessValue));
    // Full brightness at the left end of the bar, black at the right.
    brightnessView_->setColors({UIColor::colorWithHue(hsvColor_.hue, hsvColor_.saturation, 1, 1), UIColor::colorWithRed(0, 0, 0, 1)});
    // The black container shows through as the brightness falls.
    hueSaturationView_->setAlpha(hsvColor_.brightness);
}

void ColorPickerController::moveSelectors() {
    if (!mapContainer_) return;
    const CGSize map = mapContainer_->bounds().size;
    // Hue runs from left to right and saturation from bottom to top. A hue of 180 and a saturation
    // of 25 on a map of 300 by 300 put the crosshair at 150, 225, in the container's own
    // coordinates.
    crosshairSelector_->setCenter({hsvColor_.hue * map.width, map.height * (1 - hsvColor_.saturation)});
    const CGRect bar = brightnessView_->frame();
    // This marker is a sibling of the bar, so the bar's origin is added. With the bar at 10 and
    // 300 wide, a brightness of 80 gives 10 + 0.2 * 300 = 70.
    horizontalSelector_->setCenter({bar.origin.x + (1 - hsvColor_.brightness) * bar.size.width, bar.origin.y + bar.size.height * 0.5});
}

// Touches --------------------------------------------------------------------------------------

void ColorPickerController::evaluateTouchForHueSaturation(CGPoint point) {
    // Touch points arrive in the root view's coordinates and are converted to the map's.
    const CGPoint p = mapContainer_->convertPointFromView(point, view());
    const CGSize map = mapContainer_->bounds().size;
    if (map.width <= 0 || map.height <= 0) return;
    // The reverse of moveSelectors: 150, 225 on a map of 300 by 300 gives hue 0.5 and saturation
    // 0.25. The size check above keeps both divisions from a zero divisor.
    const double hue = clampUnit(p.x / map.width);
    const double saturation = clampUnit((map.height - p.y) / map.height);
    // Brightness is carried over, as the map does not set it.
    setSelectedColor(UIColor::colorWithHue(hue, saturation, hsvColor_.brightness, 1));
}

void ColorPickerController::evaluateTouchForBrightness(CGPoint point) {
    const CGPoint p = brightnessView_->convertPointFromView(point, view());
    const double width = brightnessView_->bounds().size.width;
    if (width <= 0) return;
    // The left end is full brightness: 60 points into a bar of 300 gives 240 / 300 = 0.8.
    const double brightness = clampUnit((width - p.x) / width);
    setSelectedColor(UIColor::colorWithHue(hsvColor_.hue, hsvColor_.saturation, brightness, 1));
}

void ColorPickerController::evaluateMovingTouch(CGPoint point) {
    // The marker caught at the start decides what changes, not where the finger is now, so a drag
    // from the map that strays over the bar still sets hue and saturation.
    if (movingView_ == crosshairSelector_.get()) evaluateTouchForHueSaturation(point);
    else if (movingView_ == horizontalSelector_.get()) evaluateTouchForBrightness(point);
    else return;
    moveSelectors();
}

void ColorPickerController::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || !isViewLoaded()) return;
    const CGPoint point = (*touches.begin())->locationInView(view());
    if (entryField_) {
        // A touch elsewhere ends the typing; nothing else.
        if (!CGRectContainsPoint(entryField_->frame(), point)) entryField_->resignFirstResponder();
        return;
    }
    // Both frames are in the root view's coordinates, like the point. The marker is remembered
    // before the colour changes so that later moves continue the same drag.
    if (CGRectContainsPoint(mapContainer_->frame(), point)) {
        movingView_ = crosshairSelector_.get();
        evaluateTouchForHueSaturation(point);
    } else if (CGRectContainsPoint(brightnessView_->frame(), point)) {
        movingView_ = horizontalSelector_.get();
        evaluateTouchForBrightness(point);
    } else {
        // No marker is caught, so the moves that follow are ignored.
        return;
    }
    moveSelectors();
}

void ColorPickerController::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    // No marker is caught when the touch began during typing or outside both controls.
    if (touches.empty() || !movingView_) return;
    evaluateMovingTouch((*touches.begin())->locationInView(view()));
}

void ColorPickerController::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    // The last position is applied before the marker is let go, since evaluateMovingTouch needs
    // it.
    if (!touches.empty() && movingView_) evaluateMovingTouch((*touches.begin())->locationInView(view()));
    movingView_ = nullptr;
}

// Typing ---------------------------------------------------------------------------------------

void ColorPickerController::textFieldDidBeginEditing(UITextField& field) { entryField_ = &field; }

bool ColorPickerController::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    // The check is made on the text as it would be after the edit. NSRange counts UTF-16 units, so
    // the replacement is done in UTF-16, with the range held to the text's length.
    std::u16string text = utf16FromUTF8(field.text());
    const std::size_t location = std::min(range.location, text.size());
    text.replace(location, std::min(range.length, text.size() - location), utf16FromUTF8(replacement));
    const std::string changed = utf8FromUTF16(text);
    // A hex value may be incomplete while it is typed; its full length is checked when typing
    // ends.
    if (&field == hexField_.get()) return text.size() <= 6 && stringIsValid(changed, hexadecimalCharacters_);
    if (text.size() > 3) return false;
    const std::int64_t value = Value(changed).intValue();
    // Typing 1 after 36 would make 361, so the edit is refused and the field stays at 36.
    if (&field == hueField_.get() && value > 360) return false;
    if ((&field == saturationField_.get() || &field == brightnessField_.get()) && value > 100) return false;
    if ((&field == redField_.get() || &field == greenField_.get() || &field == blueField_.get()) && value > 255) return false;
    return stringIsValid(changed, decimalCharacters_);
}

bool ColorPickerController::textFieldShouldReturn(UITextField& field) {
    // Giving up focus ends the typing, and textFieldDidEndEditing then applies the value.
    field.resignFirstResponder();
    return false;
}

void ColorPickerController::textFieldDidEndEditing(UITextField& field) {
    auto number = [](const UITextField* f) { return Value(f->text()).doubleValue(); };
    if (field.text().empty()) {
        // An emptied field shows the colour again.
        setSelectedColor(selectedColor_);
    } else if (&field == hexField_.get()) {
        // Too few digits, such as FF7, bring back the current colour's value. Valid text is
        // trimmed before conversion because colorFromHexValue accepts no blanks.
        if (isValidHexValue(field.text())) {
            setSelectedColor(*colorFromHexValue(trimmed(field.text())));
            moveSelectors();
        } else {
            setSelectedColor(selectedColor_);
        }
    } else if (&field == redField_.get() || &field == greenField_.get() || &field == blueField_.get()) {
        // All three fields are read, as a colour needs the two components that were not edited
        // too. 255, 51 and 0 become 1, 0.2 and 0.
        setSelectedColor(UIColor::colorWithRed(number(redField_.get()) / 255, number(greenField_.get()) / 255,
                                               number(blueField_.get()) / 255, 1));
        moveSelectors();
    } else {
        // What remains is an HSV field. 180, 50 and 100 become 0.5, 0.5 and 1; setColorValues then
        // rewrites the other fields, RGB and hex included, from the resulting colour.
        setSelectedColor(UIColor::colorWithHue(number(hueField_.get()) / 360, number(saturationField_.get()) / 100,
                                               number(brightnessField_.get()) / 100, 1));
        moveSelectors();
    }
    // Cleared on each path, because touchesBegan picks no colour while a field is recorded here.
    entryField_ = nullptr;
}
