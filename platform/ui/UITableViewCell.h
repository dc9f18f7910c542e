#pragma once

// One row of a table: a content view holding a text label, a detail label and an image view
// laid out by the cell's style, an accessory on the right (disclosure indicator, detail
// button, checkmark or a view of the owner's), a separator line at the bottom, and, in
// editing mode, the delete or insert control on the left and the reorder control on the
// right. A tap on the delete control shows the "Delete" confirmation button.

#include <memory>
#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

class UITableView;
class UITableViewCell;
using UITableViewCellPtr = std::shared_ptr<UITableViewCell>;

enum class UITableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3, DetailButton = 4 };
enum class UITableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class UITableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
enum class UITableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

class UITableViewCell : public UIView {
public:
    explicit UITableViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default, std::string reuseIdentifier = {});

    std::string className() const override { return "UITableViewCell"; }

    UITableViewCellStyle style() const { return style_; }
    // How wide the labels are in a row of that width with neither image nor accessory.
    static double labelWidthInRow(double width);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Clears the selection, the highlight and a delete confirmation left by the last row.
    virtual void prepareForReuse();

    UIView* contentView() const { return contentView_.get(); }
    UILabel* textLabel() const { return textLabel_.get(); }
    // nullptr in the default style.
    UILabel* detailTextLabel() const { return detailTextLabel_.get(); }
    UIImageView* imageView() const { return imageView_.get(); }

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Takes the place of the accessory type's view.
    const UIViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(UIViewPtr view);
    UITableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(UITableViewCellAccessoryType type);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; updateBackground(); }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool shows);
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }

    const UIViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(UIViewPtr view);
    const UIViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(UIViewPtr view);

    // The accessory's own view on screen (the button of a detail accessory), if any.
    UIView* accessoryControl() const;
    UIView* editingControl() const { return editingControl_.get(); }
    UIView* reorderControl() const { return reorderControl_.get(); }
    UIButton* deleteConfirmationButton() const { return deleteButton_.get(); }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    friend class UITableView;
    template <class> friend class ReusePool;
    UITableView* tableView() const;
    // Set by the table for the row the cell shows.
    void setEditingStyle(UITableViewCellEditingStyle style);
    void setSeparator(UITableViewCellSeparatorStyle style, const UIColor& color, double leftInset);
    void showDeleteConfirmation(bool show, const std::string& title = "Delete");
    void rebuildAccessory();
    void updateBackground();
    double accessoryWidth(UITableViewCellAccessoryType type) const;

    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    UIViewPtr contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    UITableViewCellAccessoryType editingAccessoryType_ = UITableViewCellAccessoryType::None;
    UIViewPtr accessoryView_;
    UIViewPtr builtAccessory_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showsReorderControl_ = false;
    bool showingDeleteConfirmation_ = false;
    UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyle::None;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    UIColor separatorColor_ = UIColor::colorWithRed(0.78, 0.78, 0.8, 1);
    double separatorInset_ = 15;
    UIViewPtr backgroundView_;
    UIViewPtr selectedBackgroundView_;
    UIViewPtr defaultSelectedBackground_;
    std::shared_ptr<UIControl> editingControl_;
    std::shared_ptr<UIControl> reorderControl_;
    std::shared_ptr<UIButton> deleteButton_;
};
