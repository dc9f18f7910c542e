#pragma once

// The TFS file viewer, reached by the segue "Source": the file's text, and below it the
// check-in comment. Opened from source control its toolbar also holds undo, check-in and
// check-out; opened from anywhere else it shows no comment box. The text and the comment are
// read-only until a check-out, then editable with the keyboard bar above the keyboard. Back
// asks first when leaving would drop edits that were not checked in. A file whose text never
// arrived keeps no version-control buttons.
//
// Main queue only.

#include <memory>
#include <string>

#include "Controller/QueryStudio/KeyboardBar.h"
#include "Controller/TFS/SourceEditor.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextView.h"
#include "screens/BaseViewController.h"

class SourceViewController;
using SourceViewControllerPtr = std::shared_ptr<SourceViewController>;

class SourceViewController : public BaseViewController, public SourceEditor, public UITextViewDelegate {
public:
    std::string className() const override { return "SourceViewController"; }

    // Opened from source control, the record's toolbar gains undo, check-in and check-out. The
    // data controller is handed the viewer as its editor.
    void initProperties() override;
    // Builds the page, titles it "Source" and has the data controller download the file.
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The page follows the keys again, from where they are now: a screen shown over the viewer
    // ended every observation of it.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The page scrolls past the screen's height by 500 points, room for the keyboard.
    void setScrollViewSize();
    void enableEdit(bool enable) override;
    bool isEditing() const { return editing_; }
    // Both text views give up the keyboard.
    void ViewTouch();
    // The fields of the keyboard bar.
    std::vector<UIViewPtr> getTextFields() const;

    std::string sourceText() const override { return source_->text(); }
    void setSourceText(const std::string& text) override { source_->setText(text); }
    std::string commentText() const override { return comment_->text(); }
    void hideComments() override;
    // Undo, check-in and check-out leave the toolbar, the comment box goes and the caption
    // says why.
    void showNotDownloaded() override;

    const std::shared_ptr<UITextView>& source() const { return source_; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<UITextView>& comment() const { return comment_; }
    const std::shared_ptr<UILabel>& commentlabel() const { return commentlabel_; }
    const std::shared_ptr<UIView>& commentView() const { return commentView_; }
    const std::shared_ptr<UILabel>& sourceLabel() const { return sourceLabel_; }
    const KeyboardBarPtr& keyboardBar() const { return keyboardBar_; }

    // The page keeps the box being typed in between the title bar and the keys (the comment with
    // its caption where both fit, the caret's line where the box is taller than the room), as
    // the keys come and go and the phone turns.
    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    void keyboardChanged(const NSNotification& notification);

private:
    void buildPage();
    void layoutPage();
    // A caption bar in the theme's toolbar colour.
    std::shared_ptr<UIView> captionBar(const std::shared_ptr<UILabel>& label, const std::string& text);

    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIView> sourceBar_;
    std::shared_ptr<UILabel> sourceLabel_;
    std::shared_ptr<UITextView> source_;
    std::shared_ptr<UIView> commentView_;
    std::shared_ptr<UIView> commentBar_;
    std::shared_ptr<UILabel> commentlabel_;
    std::shared_ptr<UITextView> comment_;
    KeyboardBarPtr keyboardBar_;
    bool editing_ = false;
};
