#pragma once

// What the file viewer's data controller asks of the viewer it serves: the file's text and the
// check-in comment, to make both editable or read-only, to hide the comment box where no
// version-control action applies, and to take those actions away from a file that never
// arrived. The viewer hands itself to its data controller as it makes it. Main queue only.

#include <string>

class SourceEditor {
public:
    virtual ~SourceEditor() = default;

    virtual std::string sourceText() const = 0;
    virtual void setSourceText(const std::string& text) = 0;
    virtual std::string commentText() const = 0;
    // Both text views editable with the keyboard bar, or read-only without it.
    virtual void enableEdit(bool enable) = 0;
    virtual void hideComments() = 0;
    // The file's text never arrived: nothing that would write the file is offered any more,
    // and the page says why.
    virtual void showNotDownloaded() = 0;
};
