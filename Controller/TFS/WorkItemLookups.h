#pragma once

// The choices of the work-item form, asked of the bridge before the form is built: types
// (when adding), users, areas and iterations (kept for the life of the list once the bridge
// gave them), and states and reasons (asked for every form, since they follow the edited
// item). A list the bridge gave starts with the localized "None"; a lookup that failed leaves
// an empty list and is asked again by the next form, so that one bad moment does not leave
// every later form without choices.
//
// The lookups are asked together, in the order the form shows them; `ready` follows the last
// outcome. Main queue only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeCallerProtocol.h"
#include "platform/foundation/Value.h"

class WorkItemLookups : public std::enable_shared_from_this<WorkItemLookups> {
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

    // The context of the next form.
    void setContext(Context context) { context_ = std::move(context); }
    // Asks for the lists the next form shows, then calls `ready`; not when the lookups are gone.
    void fetch(std::function<void()> ready);

    // The lists as the last fetch left them.
    std::vector<std::string> workitemTypes() const { return list(Types); }
    std::vector<std::string> validUsers() const { return list(Users); }
    std::vector<std::string> areas() const { return list(Areas); }
    std::vector<std::string> iterations() const { return list(Iterations); }
    std::vector<std::string> states() const { return list(States); }
    std::vector<std::string> reasons() const { return list(Reasons); }

private:
    // The kept lists first, then those asked for every form.
    enum List { Types, Users, Areas, Iterations, States, Reasons, ListCount };
    struct Lookup;

    std::vector<std::string> list(List which) const { return lists_[which].value_or(std::vector<std::string>{}); }
    // Asks for one list; `answered` follows its outcome, once the answer is kept.
    void ask(List which, const Context& context, std::function<void()> answered);

    Context context_;
    std::array<std::optional<std::vector<std::string>>, ListCount> lists_;
};
