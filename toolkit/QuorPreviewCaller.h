#pragma once

// What the file previewer needs of the screen that opens it: a flag that makes the screen
// show its toolbar a moment after it comes back, and the busy indicator while an iCloud file
// is fetched. The screens' base view controller adopts it; a caller that does not is simply
// not told.

class QuorPreviewCaller {
public:
    virtual ~QuorPreviewCaller() = default;
    virtual void setPopFromQuorPreview(bool popFromQuorPreview) = 0;
    // Counted: each showHud is matched by one hideHud.
    virtual void showHud() = 0;
    virtual void hideHud() = 0;
};
