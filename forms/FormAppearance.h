#pragma once

// The look of a form: colours, fonts, alignments and section decorations that cells, the
// form's table and its delegate read. A plain FormAppearance sets nothing; the flat and the
// classic looks set their defaults when made. Elements find theirs through FormElement's
// lookup chain (own, root's, class default), so by default every form shares one object.
//
// Colours and fonts that may be nil are optionals; alignments are text alignments as numbers
// (0 left, 1 centre, 2 right).

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

class FormAppearance;
class FormElement;
class FormSection;
class UITableView;
class UITableViewCell;
using FormAppearancePtr = std::shared_ptr<FormAppearance>;

class FormAppearance {
public:
    using Color = std::optional<UIColor>;
    using Font = std::optional<UIFont>;

    FormAppearance() = default;
    virtual ~FormAppearance() = default;

    // The defaults of the look; a plain appearance has none.
    virtual void setDefaults() {}
    // A new appearance of the same look (so with its defaults) that takes this one's colours,
    // fonts and alignments; the background views, toolbar settings and cell border width stay
    // the new one's defaults.
    FormAppearancePtr copy() const;

    // Section decorations, asked by the form's table delegate.
    virtual UIViewPtr buildHeaderForSection(FormSection& section, UITableView& tableView, std::int64_t index) { return nullptr; }
    virtual UIViewPtr buildFooterForSection(FormSection& section, UITableView& tableView, std::int64_t index) { return nullptr; }
    // The section's own view's height, else the table's automatic dimension.
    virtual double heightForHeaderInSection(FormSection& section, UITableView& tableView, std::int64_t index);
    virtual double heightForFooterInSection(FormSection& section, UITableView& tableView, std::int64_t index);
    virtual void cellWillAppearForElement(UITableViewCell& cell, FormElement& element, const NSIndexPath& indexPath) {}

    const Color& labelColorDisabled() const { return labelColorDisabled_; }
    void setLabelColorDisabled(Color c) { labelColorDisabled_ = std::move(c); }
    const Color& labelColorEnabled() const { return labelColorEnabled_; }
    void setLabelColorEnabled(Color c) { labelColorEnabled_ = std::move(c); }
    const Font& labelFont() const { return labelFont_; }
    void setLabelFont(Font f) { labelFont_ = std::move(f); }
    const Color& backgroundColorEnabled() const { return backgroundColorEnabled_; }
    void setBackgroundColorEnabled(Color c) { backgroundColorEnabled_ = std::move(c); }
    const Color& backgroundColorDisabled() const { return backgroundColorDisabled_; }
    void setBackgroundColorDisabled(Color c) { backgroundColorDisabled_ = std::move(c); }
    std::int64_t labelAlignment() const { return labelAlignment_; }
    void setLabelAlignment(std::int64_t a) { labelAlignment_ = a; }
    const Color& tableGroupedBackgroundColor() const { return tableGroupedBackgroundColor_; }
    void setTableGroupedBackgroundColor(Color c) { tableGroupedBackgroundColor_ = std::move(c); }
    const Color& tableBackgroundColor() const { return tableBackgroundColor_; }
    void setTableBackgroundColor(Color c) { tableBackgroundColor_ = std::move(c); }
    const UIViewPtr& tableBackgroundView() const { return tableBackgroundView_; }
    void setTableBackgroundView(UIViewPtr v) { tableBackgroundView_ = std::move(v); }
    const Color& tableSeparatorColor() const { return tableSeparatorColor_; }
    void setTableSeparatorColor(Color c) { tableSeparatorColor_ = std::move(c); }
    const Font& entryFont() const { return entryFont_; }
    void setEntryFont(Font f) { entryFont_ = std::move(f); }
    const Color& entryTextColorEnabled() const { return entryTextColorEnabled_; }
    void setEntryTextColorEnabled(Color c) { entryTextColorEnabled_ = std::move(c); }
    const Color& entryTextColorDisabled() const { return entryTextColorDisabled_; }
    void setEntryTextColorDisabled(Color c) { entryTextColorDisabled_ = std::move(c); }
    const Color& valueColorEnabled() const { return valueColorEnabled_; }
    void setValueColorEnabled(Color c) { valueColorEnabled_ = std::move(c); }
    const Color& valueColorDisabled() const { return valueColorDisabled_; }
    void setValueColorDisabled(Color c) { valueColorDisabled_ = std::move(c); }
    const Font& valueFont() const { return valueFont_; }
    void setValueFont(Font f) { valueFont_ = std::move(f); }
    std::int64_t valueAlignment() const { return valueAlignment_; }
    void setValueAlignment(std::int64_t a) { valueAlignment_ = a; }
    const Color& actionColorEnabled() const { return actionColorEnabled_; }
    void setActionColorEnabled(Color c) { actionColorEnabled_ = std::move(c); }
    const Color& actionColorDisabled() const { return actionColorDisabled_; }
    void setActionColorDisabled(Color c) { actionColorDisabled_ = std::move(c); }
    const Font& sectionTitleFont() const { return sectionTitleFont_; }
    void setSectionTitleFont(Font f) { sectionTitleFont_ = std::move(f); }
    const Color& sectionTitleColor() const { return sectionTitleColor_; }
    void setSectionTitleColor(Color c) { sectionTitleColor_ = std::move(c); }
    const Font& sectionFooterFont() const { return sectionFooterFont_; }
    void setSectionFooterFont(Font f) { sectionFooterFont_ = std::move(f); }
    const Color& sectionFooterColor() const { return sectionFooterColor_; }
    void setSectionFooterColor(Color c) { sectionFooterColor_ = std::move(c); }
    std::int64_t entryAlignment() const { return entryAlignment_; }
    void setEntryAlignment(std::int64_t a) { entryAlignment_ = a; }
    std::int64_t buttonAlignment() const { return buttonAlignment_; }
    void setButtonAlignment(std::int64_t a) { buttonAlignment_ = a; }
    const UIViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(UIViewPtr v) { selectedBackgroundView_ = std::move(v); }
    const Color& sectionTitleShadowColor() const { return sectionTitleShadowColor_; }
    void setSectionTitleShadowColor(Color c) { sectionTitleShadowColor_ = std::move(c); }
    bool toolbarTranslucent() const { return toolbarTranslucent_; }
    void setToolbarTranslucent(bool t) { toolbarTranslucent_ = t; }
    double cellBorderWidth() const { return cellBorderWidth_; }
    void setCellBorderWidth(double w) { cellBorderWidth_ = w; }
    // Bar style: 0 default, 1 black.
    std::int64_t toolbarStyle() const { return toolbarStyle_; }
    void setToolbarStyle(std::int64_t s) { toolbarStyle_ = s; }
    const UIViewPtr& tableGroupedBackgroundView() const { return tableGroupedBackgroundView_; }
    void setTableGroupedBackgroundView(UIViewPtr v) { tableGroupedBackgroundView_ = std::move(v); }

protected:
    // A new instance of this look, with its defaults.
    virtual FormAppearancePtr newInstance() const { return std::make_shared<FormAppearance>(); }

private:
    Color labelColorDisabled_;
    Color labelColorEnabled_;
    Font labelFont_;
    Color backgroundColorEnabled_;
    Color backgroundColorDisabled_;
    std::int64_t labelAlignment_ = 0;
    Color tableGroupedBackgroundColor_;
    Color tableBackgroundColor_;
    UIViewPtr tableBackgroundView_;
    Color tableSeparatorColor_;
    Font entryFont_;
    Color entryTextColorEnabled_;
    Color entryTextColorDisabled_;
    Color valueColorEnabled_;
    Color valueColorDisabled_;
    Font valueFont_;
    std::int64_t valueAlignment_ = 0;
    Color actionColorEnabled_;
    Color actionColorDisabled_;
    Font sectionTitleFont_;
    Color sectionTitleColor_;
    Font sectionFooterFont_;
    Color sectionFooterColor_;
    std::int64_t entryAlignment_ = 0;
    std::int64_t buttonAlignment_ = 0;
    UIViewPtr selectedBackgroundView_;
    Color sectionTitleShadowColor_;
    bool toolbarTranslucent_ = false;
    double cellBorderWidth_ = 0;
    std::int64_t toolbarStyle_ = 0;
    UIViewPtr tableGroupedBackgroundView_;
};
