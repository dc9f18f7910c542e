#pragma once

// The column grid of lists whose columns the data controller defines itself (its
// columnHeaders, columnWidths and columnValues): the saved bridges and servers and the file
// browsers, reached through the expand/collapse button. Every caption is shown; a caption
// starting "QDGUDP" is an image column. Captions carry the direction of the data controller's
// sort on them ("↓" ascending, "↑" descending) and pass taps on to it. No paging. Main queue
// only.

#include <cstdint>
#include <string>
#include <vector>

#include "screens/ColumnsRowViewController.h"

class UIGestureRecognizer;

class ModelColumnsRowViewController : public ColumnsRowViewController {
public:
    std::string className() const override { return "ModelColumnsRowViewController"; }

    // The image, then, when not measured yet, the captions and their widths stretched to the
    // host's width.
    void initColumns() override;
    void clear() override;
    std::int64_t pageSize() override { return -1; }
    void CreateHeader(UIView& header) override;
    CGSize getRowSize() override;
    void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) override;
    // Tells the data controller which column's caption was tapped.
    void headerLabelTouched(UIGestureRecognizer& recognizer);

    const std::vector<std::string>& headers() const { return headers_; }
    // One width per caption.
    const std::vector<double>& widths() const { return widths_; }
    // The caption as the header shows it: the sort mark, then the text.
    std::string headerText(const std::string& header) const;

private:
    bool measured_ = false;
    std::vector<std::string> headers_;
    std::vector<double> widths_;
};
