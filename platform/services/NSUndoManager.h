#pragma once

// Undo and redo stacks of actions, as a document keeps them. An action registered while
// undoing goes on the redo stack, one registered while redoing (or at any other time) on the
// undo stack; a new action outside undo and redo clears the redo stack. Whoever owns the
// manager may watch registrations to count changes.
//
// Used on one queue (a document's: the main queue).

#include <functional>
#include <string>
#include <vector>

class NSUndoManager {
public:
    enum class Change { Done, Undone, Redone };

    void registerUndo(std::function<void()> action);
    // Names the action registered last.
    void setActionName(std::string name);

    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    std::string undoActionName() const { return undoStack_.empty() ? "" : undoStack_.back().name; }
    std::string redoActionName() const { return redoStack_.empty() ? "" : redoStack_.back().name; }
    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }

    void undo();
    void redo();
    void removeAllActions();

    void setChangeObserver(std::function<void(Change)> observer) { observer_ = std::move(observer); }

private:
    struct Action {
        std::function<void()> perform;
        std::string name;
    };

    std::vector<Action> undoStack_;
    std::vector<Action> redoStack_;
    bool undoing_ = false;
    bool redoing_ = false;
    std::vector<Action>* lastStack_ = nullptr;  // the stack the last action went on
    std::function<void(Change)> observer_;
};
