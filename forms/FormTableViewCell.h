#pragma once

// The cell of the base element and of the title/value rows: the title on the left, the value
// on the right, sharing the row's width by the element's labeling policy. Under policy 0 the
// titles of a section line up: each takes the width of the section's widest title, among those
// that take no more than half the row; a longer one wraps beside its own value.

#include <memory>
#include <string>

#include "forms/FormElement.h"
#include "platform/ui/UITableViewCell.h"

class FormTableViewCell;
using FormTableViewCellPtr = std::shared_ptr<FormTableViewCell>;

class FormTableViewCell : public UITableViewCell {
public:
    // initWithReuseIdentifier: (title left, detail right).
    explicit FormTableViewCell(std::string reuseIdentifier, UITableViewCellStyle style = UITableViewCellStyle::Value1);

    std::string className() const override { return "FormTableViewCell"; }

    // Keeps the element and takes its colours, fonts and alignments.
    virtual void applyAppearanceForElement(FormElement& element);
    // 0: the title gets the section's common title width; 1: the value its natural width.
    int labelingPolicy() const { return labelingPolicy_; }
    void setLabelingPolicy(int policy) { labelingPolicy_ = policy; setNeedsLayout(); }
    // The element last applied to the cell.
    const FormElementPtr& element() const { return element_; }

    void layoutSubviews() override;
    // How tall the row must be for the title and the value to hold their text, wrapped at the
    // widths the cell's layout gives them at its present width.
    double heightToHoldLabels();
    // The common title width of the cell's section (the height is 0): its widest title, and
    // the image beside it, among those no wider than half of what title and value share.
    CGSize getMaxValueSize() const;

protected:
    // The title label's font at its own size, 17 when it has none.
    UIFont titleLabelFont() const;

private:
    // This row's title on one line, with its image beside it.
    double ownTitleWidth() const;
    struct TitleColumn {
        double width = 0;
        // Some title of the section (perhaps this row's) is left out of the column as too wide.
        bool wider = false;
    };
    TitleColumn titleColumn() const;

    int labelingPolicy_ = 0;
    FormElementPtr element_;
};

// A text alignment kept as a number by the appearance (0 left, 1 centre, 2 right).
NSTextAlignment formTextAlignment(std::int64_t alignment);
