/*
 * Picks a set of keys from a keyboard type and the device idiom, and paints it as rounded keys in
 * rows. keyboardTypeOf reads the type from a responder, planFor turns it into a plan, and setPlan
 * stores that plan and asks for a redraw. drawRect then fetches the rows of the stored plan from
 * rowsOf and fits them to the bounds, so no key positions are kept between draws.
 */
#include "platform/ui/UIKeyboardLayout.h"

#include <algorithm>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITextView.h"

namespace {

// Splits the string byte by byte, so the labels have to be ASCII. Each key gets the default width
// of 1 and the light colour.
UIKeyboardLayout::Row keysOf(const std::string& labels) {
    UIKeyboardLayout::Row row;
    for (char label : labels) row.push_back({std::string(1, label)});
    return row;
}

bool isPadGrid(UIKeyboardLayout::Plan plan) {
    return plan == UIKeyboardLayout::Plan::NumberPad || plan == UIKeyboardLayout::Plan::DecimalPad ||
           plan == UIKeyboardLayout::Plan::PhonePad;
}

}  // namespace

UIKeyboardLayout::Plan UIKeyboardLayout::planFor(UIKeyboardType type, UIUserInterfaceIdiom idiom) {
    const bool phone = idiom == UIUserInterfaceIdiom::Phone;
    switch (type) {
    case UIKeyboardType::NumberPad: return phone ? Plan::NumberPad : Plan::Numbers;
    case UIKeyboardType::DecimalPad: return phone ? Plan::DecimalPad : Plan::Numbers;
    case UIKeyboardType::PhonePad: return phone ? Plan::PhonePad : Plan::Numbers;
    case UIKeyboardType::NumbersAndPunctuation: return Plan::Numbers;
    default: return Plan::Letters;
    }
}

// A null responder fails both casts and gets the default type, while subclasses of the two classes
// match as well.
UIKeyboardType UIKeyboardLayout::keyboardTypeOf(const UIResponder* responder) {
    if (auto field = dynamic_cast<const UITextField*>(responder)) return field->keyboardType();
    if (auto text = dynamic_cast<const UITextView*>(responder)) return text->keyboardType();
    return UIKeyboardType::Default;
}

std::vector<UIKeyboardLayout::Row> UIKeyboardLayout::rowsOf(Plan plan) {
    const Key erase{"\u232B", 1, true};
    switch (plan) {
    case Plan::Letters:
        // No row is wider than ten units: the bottom one is 2 + 6 + 2, the others hold ten, nine
        // and seven keys.
        return {keysOf("QWERTYUIOP"), keysOf("ASDFGHJKL"), keysOf("ZXCVBNM"),
                {{"123", 2, true}, {"space", 6}, {"return", 2, true}}};
    case Plan::Numbers:
        return {keysOf("1234567890"), keysOf("-/:;()$&@\""), keysOf(".,?!'"),
                {{"ABC", 2, true}, {"space", 6}, {"return", 2, true}}};
    case Plan::NumberPad:
    case Plan::DecimalPad:
    case Plan::PhonePad: {
        // The corner of a plain number pad has an empty label but still takes a place, which keeps
        // 0 under 8.
        const Key corner = plan == Plan::DecimalPad ? Key{"."} : plan == Plan::PhonePad ? Key{"+*#", 1, true} : Key{"", 1, true};
        return {keysOf("123"), keysOf("456"), keysOf("789"), {corner, {"0"}, erase}};
    }
    }
    return {};
}

void UIKeyboardLayout::setPlan(Plan plan) {
    if (plan == plan_) return;
    plan_ = plan;
    setNeedsDisplay();
}

void UIKeyboardLayout::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    c->setFillColor({0.82, 0.84, 0.86, 1});
    c->fillRect(b);
    const std::vector<Row> plan = rows();
    const bool grid = isPadGrid(plan_);
    // Five points stay free above and below the rows. A height of 216 with four rows gives rows of
    // 51.5.
    const double rowHeight = (b.size.height - 10) / double(plan.size());
    // A number pad is three keys across the whole width; the other plans are ten letters wide.
    const double unit = (b.size.width - 12) / (grid ? 3.0 : 10.0);
    TextStyle style;
    style.font = {"DejaVu Sans", false, std::min(grid ? 26.0 : 22.0, rowHeight * (grid ? 0.55 : 0.45))};
    style.alignment = TextAlignment::Center;
    const double lineHeight = TextLayout::lineHeight(style.font);
    for (std::size_t index = 0; index < plan.size(); ++index) {
        const Row& row = plan[index];
        double width = 0;
        for (const Key& key : row) width += key.width * unit;
        // Centres rows narrower than the full width: at 320 points a unit is 30.8, nine keys take
        // 277.2, and the row starts at 6 + 15.4 = 21.4.
        double x = 6 + (b.size.width - 12 - width) / 2;
        const double y = 5 + rowHeight * double(index);
        for (const Key& key : row) {
            const CGRect r = CGRectMake(x, y, key.width * unit, rowHeight);
            // Moves on before an empty label is skipped, so the empty place keeps its width.
            x += r.size.width;
            if (key.label.empty()) continue;
            c->setFillColor(key.dark ? CGColor{0.67, 0.70, 0.74, 1} : CGColor{1, 1, 1, 1});
            c->beginPath();
            c->addRoundedRect(CGRectInset(r, 3, 4), 5);
            c->fillPath();
            TextLayout::draw(*c, key.label, CGRectMake(r.origin.x, r.origin.y + (r.size.height - lineHeight) / 2, r.size.width, lineHeight),
                             style);
        }
    }
}
