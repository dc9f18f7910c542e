#pragma once

// The choices of the work-item form, asked of the bridge while the form is built: types,
// users, areas and iterations (kept for the life of the list once the bridge gave them), and
// states and reasons (asked for every form, since they follow the edited item). A list the
// bridge gave starts with the localized "None"; a lookup that failed answers an empty list and
// is asked again by the next form, so that one bad moment does not leave every later form
// without choices.
//
// The lookups are synchronous calls: they run on the global queue that builds the form. The
// kept lists and the form's context belong to the main queue, and are read and written there.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeCallerProtocol.h"
#include "platform/foundation/Value.h"

class WorkItemLookups {
public:
    // What the lookups of one form send: the collection and project of the list, and for an
    // edited item its type, state and reason.
    struct Context {
        Value collectionId;
        Value project;
        bool edit = false;
        std::string type;
        std::string state;
        std::string reason;
        std::weak_ptr<BridgeCallerProtocol> delegate;
    };

    // Main queue: the context of the next form.
    void setContext(Context context) { context_ = std::move(context); }

    // From the queue building the form.
    std::vector<std::string> workitemTypes();
    std::vector<std::string> validUsers();
    std::vector<std::string> areas();
    std::vector<std::string> iterations();
    std::vector<std::string> states();
    std::vector<std::string> reasons();

private:
    enum Kept { Types, Users, Areas, Iterations, KeptCount };
    struct Lookup;

    std::vector<std::string> kept(Kept which, const Lookup& lookup);
    // "None" and the reply's rows; std::nullopt when the call failed.
    static std::optional<std::vector<std::string>> ask(const Lookup& lookup, const Context& context);
    Context context();

    Context context_;
    std::array<std::optional<std::vector<std::string>>, KeptCount> kept_;
};
