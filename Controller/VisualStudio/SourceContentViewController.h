#pragma once

// One source file of the workspace as a tab page: an editable text view whose keywords and
// comments are coloured with the patterns the bridge sent along with the file, a line
// selected once on request, the text view ending above the on-screen keyboard with the caret's
// line in sight (however the page was laid out since the keys came up), and the keyboard
// bar's Previous, Next and Done. The workspace's Save button sends its text back (see
// VisualStudioHomeDataController); decompiled code ("DECOMPILED") is read-only and never sent.
//
// The page remembers the text last known to be on the machine (as opened, or as last saved),
// so that the workspace can ask before dropping edits that were never saved.
//
// Lines and ranges count UTF-16 units. Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Controller/QueryStudio/KeyboardBar.h"
#include "Controller/VisualStudio/EditedSource.h"
#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"

class VisualStudioViewController;
class SourceContentViewController;
using SourceContentViewControllerPtr = std::shared_ptr<SourceContentViewController>;

class SourceContentViewController : public UIViewController,
                                    public EditedSource,
                                    public UITextViewDelegate,
                                    public KeyboardBarDelegate {
public:
    ~SourceContentViewController() override;
    std::string className() const override { return "SourceContentViewController"; }

    // The page's interface: a scroll view over the view, the text view in it.
    void loadView() override;
    // The text view's look and delegate, the keyboard notifications, the keyboard bar, and the
    // extra height of the taller devices.
    void viewDidLoad() override;

    UITextView* source() const { return source_.get(); }
    UIScrollView* scrollView() const { return scrollView_.get(); }
    const std::string& sourceId() const override { return sourceId_; }
    void setSourceId(std::string id) { sourceId_ = std::move(id); }
    const std::string& sourceFile() const override { return sourceFile_; }
    void setSourceFile(std::string path) { sourceFile_ = std::move(path); }
    std::string editedText() const override { return source_->text(); }
    std::shared_ptr<VisualStudioViewController> visualStudioViewController() const { return visualStudioViewController_.lock(); }
    void setVisualStudioViewController(const std::shared_ptr<VisualStudioViewController>& workspace) {
        visualStudioViewController_ = workspace;
    }
    const SyntaxHighlightPtr& syntax() const { return syntax_; }
    void setSyntax(SyntaxHighlightPtr syntax) { syntax_ = std::move(syntax); }
    const KeyboardBarPtr& keyboardBar() const { return keyboardBar_; }
    bool hardwwareKeyboardPresent() const { return hardwwareKeyboardPresent_; }

    // The file's text as opened: it is also the text the machine holds.
    void setSourceText(const std::string& text);
    void markSaved(const std::string& text) override { savedText_ = text; }
    // Edits the machine has not seen; never for a page that cannot be edited.
    bool isModified() const;

    // The range of the line at that index (lines end at LF; a CR before it stays in its
    // line); past the last line, the end of the text with no length.
    NSRange getLine(std::uint64_t index) const;
    static NSRange lineRange(const std::string& text, std::uint64_t index);
    // Selects the line and brings the keyboard up.
    void gotoLine(std::uint64_t index);
    NSAttributedString createAttributedString(const std::string& text);
    // Colours the whole text again (when there is anything to colour), then selects the
    // requested line once.
    void keywordHighlight();

    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    void textViewDidChangeSelection(UITextView& textView) override;
    void keyboardBarDonePressed(KeyboardBar& keyboardBar) override;
    void keyboardBarPreviousNextPressed(KeyboardBar& keyboardBar, int withDirection,
                                        const UIViewPtr& andActiveTextField) override;
    void keyboardWillShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);

private:
    // The text view ends where the on-screen keys begin (fills the page without them), and
    // while it is being edited its caret's line is scrolled into what is left.
    void fitAboveKeyboard(double duration);
    void keepCaretInView();

    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UITextView> source_;
    std::string sourceId_;
    std::string sourceFile_;
    std::weak_ptr<VisualStudioViewController> visualStudioViewController_;
    SyntaxHighlightPtr syntax_;
    KeyboardBarPtr keyboardBar_;
    bool hardwwareKeyboardPresent_ = false;
    // Where the on-screen keys are while they are up, in window coordinates.
    std::optional<CGRect> keyboardFrame_;
    std::string savedText_;
};
