#pragma once

// A screen for choosing one colour three ways: touching a hue/saturation map and a
// brightness bar, typing hue, saturation and brightness (0-360, 0-100, 0-100) or red, green
// and blue (0-255), or a six-digit hexadecimal code. Every way of input updates the others
// and the sample at once. Cancel and Save in the navigation bar tell the delegate, which
// reads the colour and closes the screen; the picker stores nothing.
//
// The colour conversions are usable without the screen. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/OrietnationViewController.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITextField.h"
#include "toolkit/GradientView.h"

class ColorPickerController;
using ColorPickerControllerPtr = std::shared_ptr<ColorPickerController>;

class ColorPickerDelegate {
public:
    virtual ~ColorPickerDelegate() = default;
    virtual void colorPickerSaved(ColorPickerController& picker) {}
    virtual void colorPickerCancelled(ColorPickerController& picker) {}
};

class ColorPickerController : public OrietnationViewController, public UITextFieldDelegate {
public:
    // One layout for RGB and HSV values. HSV: hue in whole degrees, saturation and brightness
    // in whole percent, the doubles those divided by 360, 100 and 100. RGB: the components
    // times 255 truncated, the doubles the components.
    struct ColorRecord {
        std::int32_t hueValue = 0;
        std::int32_t saturationValue = 0;
        std::int32_t brightnessValue = 0;
        double hue = 0;
        double saturation = 0;
        double brightness = 0;
    };

    static ColorPickerControllerPtr initWithColor(UIColor color, std::string title);

    std::string className() const override { return "ColorPickerController"; }

    const UIColor& selectedColor() const { return selectedColor_; }
    // Refreshes every display.
    void setSelectedColor(UIColor color);
    std::weak_ptr<ColorPickerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ColorPickerDelegate> delegate) { delegate_ = std::move(delegate); }
    // The HSV values of the colour as last shown.
    const ColorRecord& hsvColor() const { return hsvColor_; }
    UITextField* entryField() const { return entryField_; }
    UIImageView* movingView() const { return movingView_; }

    UITextField* hueField() const { return hueField_.get(); }
    UITextField* saturationField() const { return saturationField_.get(); }
    UITextField* brightnessField() const { return brightnessField_.get(); }
    UITextField* redField() const { return redField_.get(); }
    UITextField* greenField() const { return greenField_.get(); }
    UITextField* blueField() const { return blueField_.get(); }
    UITextField* hexField() const { return hexField_.get(); }
    UIView* colorView() const { return colorView_.get(); }
    GradientView* brightnessView() const { return brightnessView_.get(); }
    UIImageView* horizontalSelector() const { return horizontalSelector_.get(); }
    UIImageView* hueSaturationView() const { return hueSaturationView_.get(); }
    UIImageView* crosshairSelector() const { return crosshairSelector_.get(); }

    void cancelButtonPressed();
    void saveButtonPressed();

    static ColorRecord rgbColorFromColor(const UIColor& color);
    static ColorRecord hsvColorFromRgbColor(const ColorRecord& rgb);
    static ColorRecord hsvColorFromColor(const UIColor& color);
    // Six upper-case hexadecimal digits.
    static std::string hexValueFromRgbColor(const ColorRecord& rgb);
    static std::string hexValueFromColor(const UIColor& color);
    // Nothing for anything but six hexadecimal digits.
    static std::optional<UIColor> colorFromHexValue(const std::string& hex);
    // Six upper-case hexadecimal digits once white space is trimmed from both ends.
    static bool isValidHexValue(const std::string& hex);
    // Every character of the text is one of the characters (true for "").
    static bool stringIsValid(const std::string& text, const std::string& characters);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void orientationChanged() override;

    void setColorValues();
    void moveSelectors();
    void evaluateTouchForHueSaturation(CGPoint point);
    void evaluateTouchForBrightness(CGPoint point);

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

    void textFieldDidBeginEditing(UITextField& field) override;
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(UITextField& field) override;
    void textFieldDidEndEditing(UITextField& field) override;

private:
    ColorPickerController();
    std::shared_ptr<UITextField> makeNumberField(CGRect frame);
    std::shared_ptr<UILabel> makeLabel(const std::string& text, CGRect frame);
    // The moving marker follows the touch.
    void evaluateMovingTouch(CGPoint point);

    UIColor selectedColor_;
    std::weak_ptr<ColorPickerDelegate> delegate_;
    ColorRecord hsvColor_;
    UITextField* entryField_ = nullptr;
    UIImageView* movingView_ = nullptr;
    const std::string hexadecimalCharacters_ = "0123456789ABCDEF";
    const std::string decimalCharacters_ = "0123456789";

    std::shared_ptr<UITextField> hueField_;
    std::shared_ptr<UITextField> saturationField_;
    std::shared_ptr<UITextField> brightnessField_;
    std::shared_ptr<UITextField> redField_;
    std::shared_ptr<UITextField> greenField_;
    std::shared_ptr<UITextField> blueField_;
    std::shared_ptr<UITextField> hexField_;
    UIViewPtr colorView_;
    std::shared_ptr<GradientView> brightnessView_;
    std::shared_ptr<UIImageView> horizontalSelector_;
    UIViewPtr mapContainer_;
    std::shared_ptr<UIImageView> hueSaturationView_;
    std::shared_ptr<UIImageView> crosshairSelector_;
};
