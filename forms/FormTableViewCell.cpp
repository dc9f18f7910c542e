/*
 * Dresses a title/value row in its element's look and divides the width between the two labels.
 * applyAppearanceForElement() stores the element, through which titleColumn() later reaches the
 * section to measure its other titles. layoutSubviews() uses that column under the default policy,
 * or the value's natural width under policy 1. heightToHoldLabels() depends on the label widths
 * this layout leaves behind, so text and fonts have to be set before it is called.
 */
#include "forms/FormTableViewCell.h"

#include <algorithm>

#include "forms/FormSection.h"

namespace {

// The title and the value stand this far in from the row's top and bottom.
constexpr double kLabelInset = 8;

}  // namespace

UIFont FormTableViewCell::titleLabelFont() const {
    // A point size of 0 would make the measured titles meaningless, so 17 stands in for it.
    const UIFont& font = textLabel()->font();
    return font.pointSize() > 0 ? font : font.fontWithSize(17);
}

NSTextAlignment formTextAlignment(std::int64_t alignment) {
    switch (alignment) {
    case 1: return NSTextAlignment::Center;
    case 2: return NSTextAlignment::Right;
    default: return NSTextAlignment::Left;
    }
}

FormTableViewCell::FormTableViewCell(std::string reuseIdentifier, UITableViewCellStyle style)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

void FormTableViewCell::applyAppearanceForElement(FormElement& element) {
    // Stored before the look is checked, so the section can be found for layout even when the
    // element has no appearance.
    element_ = std::static_pointer_cast<FormElement>(element.shared_from_this());
    FormAppearancePtr look = element.appearance();
    if (!look) return;
    const bool enabled = element.isEnabled();
    UILabel* title = textLabel();
    // A colour or font missing from the look leaves the label with the one it already has.
    if (const auto& color = enabled ? look->labelColorEnabled() : look->labelColorDisabled()) title->setTextColor(*color);
    if (look->labelFont()) title->setFont(*look->labelFont());
    title->setTextAlignment(formTextAlignment(look->labelAlignment()));
    // Zero means no limit on lines, which lets a long title wrap.
    title->setNumberOfLines(0);
    title->setBackgroundColor(UIColor::clearColor());
    if (UILabel* detail = detailTextLabel()) {
        if (const auto& color = enabled ? look->valueColorEnabled() : look->valueColorDisabled()) detail->setTextColor(*color);
        if (look->valueFont()) detail->setFont(*look->valueFont());
        detail->setTextAlignment(formTextAlignment(look->valueAlignment()));
        detail->setNumberOfLines(0);
        detail->setBackgroundColor(UIColor::clearColor());
    }
    if (const auto& color = enabled ? look->backgroundColorEnabled() : look->backgroundColorDisabled())
        setBackgroundColor(*color);
    setSelectedBackgroundView(look->selectedBackgroundView());
}

void FormTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    UILabel* title = textLabel();
    UILabel* detail = detailTextLabel();
    const CGSize content = contentView()->bounds().size;
    const double W = content.width, H = content.height;
    double available = W;
    // The image and a gap of 16 come off the width: a 30 point image in a 320 point row leaves
    // 274.
    if (const UIImagePtr& image = imageView()->image()) available = W - image->size().width - 16;

    double valueWidth = 0;
    const bool hasDetail = detail && !detail->text().empty();
    CGRect titleFrame = title->frame();
    if (labelingPolicy_ == 1) {
        if (hasDetail) {
            const bool titled = !title->text().empty();
            // Beside a title the value stops 80 short of the available width, so the title keeps
            // some room. At W = 320 without an image the limit is 240; a value 100 wide then keeps
            // 100 and the title gets 320 - 100 - 32 = 188.
            const double limit = titled ? available - 80 : available;
            valueWidth = std::min(std::max(0.0, limit), detail->font().sizeOfString(detail->text(), std::max(1.0, limit)).width);
        }
        title->setFrame(CGRectMake(titleFrame.origin.x, kLabelInset, W - valueWidth - 32, H - 2 * kLabelInset));
    } else {
        double titleWidth = available - 24;
        if (hasDetail) {
            const TitleColumn column = titleColumn();
            titleWidth = column.width;
            // A title too wide for the column wraps in what the value leaves of the row on one
            // line, and in no less than half of it.
            const double shared = W - 32;
            // With W = 320, shared is 288 and its half 144. A 200 point title beside a 60 point
            // value gets min(200, max(144, 228)) = 200, all on one line; a 300 point title beside
            // a 200 point value gets min(300, max(144, 88)) = 144 and wraps.
            if (const double own = column.wider ? ownTitleWidth() : 0; own > titleWidth) {
                const double value = detail->font().sizeOfString(detail->text()).width;
                titleWidth = std::max(0.0, std::min(own, std::max(shared / 2, shared - value)));
            }
        }
        title->setFrame(CGRectMake(titleFrame.origin.x, kLabelInset, titleWidth, H - 2 * kLabelInset));
        // The value takes what the title leaves: a title of 144 in a 320 point row gives 304 - 144
        // - 16 = 144. A title width of 0 gives the value the row less 16.
        valueWidth = titleWidth > 0 ? (W - 16) - titleWidth - 16 : W - 16;
    }
    if (detail) detail->setFrame(CGRectMake(W - valueWidth - 8, kLabelInset, valueWidth, H - 2 * kLabelInset));
}

double FormTableViewCell::heightToHoldLabels() {
    // Marking the layout as needed makes layoutIfNeeded() run it now, so the widths measured below
    // belong to the current text and fonts.
    setNeedsLayout();
    layoutIfNeeded();
    double tallest = 0;
    for (const UILabel* label : {textLabel(), detailTextLabel()}) {
        // A label left no width shows nothing.
        if (!label || label->text().empty() || label->bounds().size.width <= 0) continue;
        tallest = std::max(tallest, label->sizeThatFits({label->bounds().size.width, 0}).height);
    }
    // The insets above and below are added back: a tallest label of 43 needs a row of 59.
    return tallest + 2 * kLabelInset;
}

CGSize FormTableViewCell::getMaxValueSize() const { return {titleColumn().width, 0}; }

FormTableViewCell::TitleColumn FormTableViewCell::titleColumn() const {
    const UIImagePtr& image = imageView()->image();
    const bool titled = !textLabel()->text().empty();
    if (!titled) return {image ? image->size().width : 0, false};
    const double imageWidth = image ? image->size().width : 0;
    // The column takes at most half of what title and value share, so that one long title
    // does not narrow every other value of its section.
    const double limit = (contentView()->bounds().size.width - 32) / 2;
    FormSectionPtr section = element_ ? element_->parentSection() : nullptr;
    if (!section) {
        const double own = ownTitleWidth();
        // Without a section only this title counts. One over the limit returns width 0 with the
        // wider flag set, which sends layoutSubviews() to its wrapping branch.
        return own <= limit ? TitleColumn{own, false} : TitleColumn{0, true};
    }
    const UIFont font = titleLabelFont();
    const FormSection::TitleWidths within = section->titleWidths(FormSection::TitledRows::Labels, font, limit);
    // Titles beside an image have less room, by this row's image width and the gap: a limit of 144
    // with a 30 point image leaves 98.
    const FormSection::TitleWidths withinBesideImage =
        section->titleWidths(FormSection::TitledRows::Labels, font, limit - 16 - imageWidth);
    const FormSection::TitleWidths all = section->titleWidths(FormSection::TitledRows::Labels, font);
    // The widest title without a limit is compared with the widest within it; a larger figure
    // means some title was left out.
    TitleColumn column{within.withoutImage, all.withoutImage > within.withoutImage || all.withImage > withinBesideImage.withImage};
    // A negative width adds nothing. Otherwise the image and gap are put back: 90 beside a 30
    // point image asks for 136, which beats a plain title of 120.
    if (withinBesideImage.withImage >= 0) column.width = std::max(column.width, 16 + imageWidth + withinBesideImage.withImage);
    return column;
}

double FormTableViewCell::ownTitleWidth() const {
    const UIImagePtr& image = imageView()->image();
    const std::string& text = textLabel()->text();
    if (text.empty()) return image ? image->size().width : 0;
    return titleLabelFont().sizeOfString(text).width + (image ? 16 + image->size().width : 0);
}
