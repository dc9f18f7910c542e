/*
 * Keeps label texts by column and turns them into label views when the wheel enters a window. Each
 * label view carries a tag derived from its column, which later text changes use to find it again.
 * Labels have to be registered before the wheel enters the window, since only that step creates
 * their views.
 */
#include "toolkit/DistancePickerView.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

DistancePickerView::DistancePickerView(CGRect frame) : UIPickerView(frame) {}

void DistancePickerView::addLabel(std::string text, std::int64_t component, std::optional<std::string> longestString) {
    // Copied before the next line moves the text away.
    longestStrings_[component] = longestString ? *longestString : text;
    labels_[component] = std::move(text);
}

void DistancePickerView::updateLabel(std::string text, std::int64_t component) {
    auto label = dynamic_cast<UILabel*>(viewWithTag(component + 1));
    if (label && label->text() != text) labels_[component] = text;
    if (!label) return;
    // The animation holds its own reference, so the label outlives this call.
    auto keep = std::static_pointer_cast<UILabel>(label->self());
    UIView::animateWithDuration(kFadeDuration, 0, UIViewAnimationOptionCurveEaseInOut, [keep, text] {
        keep->setAlpha(0);
        keep->setText(text);
        keep->setAlpha(1);
    });
}

void DistancePickerView::didMoveToWindow() {
    UIPickerView::didMoveToWindow();
    if (!window() || labels_.empty()) return;
    const UIFont font = UIFont::boldSystemFontOfSize(kLabelFontSize);
    TextStyle measuring;
    measuring.font = font.description();
    const std::int64_t components = numberOfComponents();
    double total = 0;
    for (std::int64_t component = 0; component < components; ++component) total += rowSizeForComponent(component).width;
    double x = (bounds().size.width - total) / 2;
    for (std::int64_t component = 0; component < components; ++component) {
        // x is now the column's right edge. Two 100-point columns in a 320-point wheel start at
        // 60, so the edges are 160 and 260; a 30-point label in the first lies from 123 to 153.
        x += rowSizeForComponent(component).width;
        auto text = labels_.find(component);
        if (text == labels_.end()) continue;
        const CGSize size = TextLayout::size(longestStrings_[component], measuring);
        // A label left from an earlier window is reused with its old frame. Tags are the column
        // plus one because 0 is every view's default tag.
        UIView* tagged = viewWithTag(component + 1);
        auto label = tagged ? std::dynamic_pointer_cast<UILabel>(tagged->self()) : nullptr;
        if (!label) {
            const double inset = component == components - 1 ? 5 : 7;
            label = std::make_shared<UILabel>(
                CGRectMake(x - size.width - inset, bounds().size.height / 2 - size.height / 2 - 0.5, size.width, size.height));
            label->setFont(font);
            label->setBackgroundColor(UIColor::clearColor());
            label->setShadowColor(UIColor::whiteColor());
            label->setShadowOffset({0, 1});
            label->setTag(component + 1);
            // The wheel draws its selection band itself, so a label on top lies over it.
            addSubview(label);
        }
        label->setText(text->second);
        // Reports the current row, so the delegate can fit the label's text to it.
        if (auto delegate = this->delegate().lock())
            delegate->didSelectRow(*this, selectedRowInComponent(component), component);
    }
}
