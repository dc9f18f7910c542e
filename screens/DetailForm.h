#pragma once

// What the screens know of an add or edit form. The form library's detail form base
// implements it on its form controller (a BaseViewController); a screen description names the
// form's class by name (Class<DetailForm>::named), registered by the form library at
// start-up, and the class is made with its plain constructor on the main queue, where it
// lives.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"

class DetailForm {
public:
    virtual ~DetailForm() = default;

    // Asks the bridge for the lists the tree is built from, then calls `ready`, on the main
    // queue; at once when the form needs none. A lookup that failed was told as any call's
    // failure, and `ready` is not called: no form opens that offers what never came.
    virtual void fetchLookups(std::function<void()> ready) { ready(); }
    // Builds the form's element tree, titled with `title` when one is given, else as the form
    // titles itself; after fetchLookups, on the main queue, before any view is loaded. Raises
    // when the tree cannot be built.
    virtual void createForm(const std::optional<std::string>& title) = 0;
    // Binds the row into the form and keeps it as the row being edited.
    virtual void loadData(const Value& row) = 0;
    // The size of the form's popover on a pad.
    virtual CGSize popupContentSize() const = 0;
    // A save the form handed to its data controller (saveRow with the form as sender) has
    // succeeded: the form closes and its screen reloads. Data controllers call it, at once or
    // when the bridge has answered, on the main queue.
    virtual void afterSave() {}
};
