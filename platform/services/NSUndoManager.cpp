/*
 * Keeps undo and redo as two stacks of closures. Performing one is expected to call registerUndo
 * for its inverse, and the undoing_ and redoing_ flags decide which stack receives it.
 */
#include "platform/services/NSUndoManager.h"

#include <utility>

void NSUndoManager::registerUndo(std::function<void()> action) {
    lastStack_ = undoing_ ? &redoStack_ : &undoStack_;
    // A new action makes the old redo entries invalid. During a redo they are kept, since the
    // remaining ones can still follow.
    if (!undoing_ && !redoing_) redoStack_.clear();
    lastStack_->push_back({std::move(action), ""});
    if (!undoing_ && !redoing_ && observer_) observer_(Change::Done);
}

void NSUndoManager::setActionName(std::string name) {
    if (lastStack_ && !lastStack_->empty()) lastStack_->back().name = std::move(name);
}

void NSUndoManager::undo() {
    if (undoStack_.empty()) return;
    Action action = std::move(undoStack_.back());
    undoStack_.pop_back();
    undoing_ = true;
    action.perform();
    undoing_ = false;
    // What the action registered to take itself back is redone under the same name.
    if (lastStack_ == &redoStack_ && !redoStack_.empty() && redoStack_.back().name.empty()) redoStack_.back().name = action.name;
    if (observer_) observer_(Change::Undone);
}

void NSUndoManager::redo() {
    if (redoStack_.empty()) return;
    Action action = std::move(redoStack_.back());
    redoStack_.pop_back();
    redoing_ = true;
    action.perform();
    redoing_ = false;
    // Fills in a missing name only: redoing "Typing" names its inverse "Typing" unless the action
    // set another.
    if (lastStack_ == &undoStack_ && !undoStack_.empty() && undoStack_.back().name.empty()) undoStack_.back().name = action.name;
    if (observer_) observer_(Change::Redone);
}

void NSUndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    // With no last stack, a later setActionName does nothing.
    lastStack_ = nullptr;
}
