#pragma once

// The choices of the work-item form, asked of the bridge before the form is built: types
// (when adding), users, areas and iterations (kept for the life of the list once the bridge
// gave them), and states and reasons (asked for every form, since they follow the edited
// item). A list the bridge gave starts with the localized "None".
//
// A list's entries are the texts of the reply that show something; the others are passed over, so
// that no blank choice is offered, nor checked as a new item's empty value. Each lookup but the
// users' needs at least one entry: one refused, failed in transport, unreadable or listing nothing
// has been told in its alert. The users may be none: then a user's name is typed. The form is built
// only when every list a save needs came back (types when adding, states, reasons); without areas,
// iterations or users it opens all the same (areas and iterations have no rule and show the item's
// own, a user's name can be typed). Otherwise no form opens and `ready` is not called. The lists
// that did come are kept as above, and the next form asks again for the rest. The first lookup, a
// list a save needs, goes alone: a bridge that cannot answer it is told once rather than for every
// list, and nothing more is asked. Once it answered, the others are asked together. The list stays
// busy from the first lookup to the last.
//
// Main queue only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "screens/DataControllerHost.h"

class WorkItemLookups : public std::enable_shared_from_this<WorkItemLookups> {
public:
    // What the lookups of one form send: the collection and project of the list, and for an
    // edited item its type, state and reason; the list's screen, their delegate.
    struct Context {
        Value collectionId;
        Value project;
        bool edit = false;
        std::string type;
        std::string state;
        std::string reason;
        std::weak_ptr<DataControllerHost> screen;
    };

    // The context of the next form.
    void setContext(Context context) { context_ = std::move(context); }
    // Asks for the lists the next form shows, then calls `ready` when those a save needs came
    // back; not when one of them failed, nor when the lookups are gone.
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
    struct Fetch;

    std::vector<std::string> list(List which) const { return lists_[which].value_or(std::vector<std::string>{}); }
    // Asks for one list; `answered` follows its outcome, once the answer is kept, with whether
    // the form may open as far as this list goes.
    void ask(List which, const Context& context, std::function<void(bool formMayOpen)> answered);
    // The lookups after the first, together.
    void askTogether(const std::vector<List>& lists, const Context& context, const std::shared_ptr<Fetch>& fetch);
    // The fetch is over: the list is no longer busy, and the form is built when every list a
    // save needs came.
    static void finish(Fetch& fetch, bool allCame);

    Context context_;
    std::array<std::optional<std::vector<std::string>>, ListCount> lists_;
};
