#pragma once

// The slider row's cell: the title at its natural width, the slider in the rest of the row.

#include <memory>

#include "forms/FormTableViewCell.h"
#include "platform/ui/UISlider.h"

class FormFloatTableViewCell : public FormTableViewCell {
public:
    FormFloatTableViewCell();

    std::string className() const override { return "FormFloatTableViewCell"; }

    const std::shared_ptr<UISlider>& slider() const { return slider_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<UISlider> slider_;
};
