#include "Controller/TFS/WorkItemLookups.h"

#include <utility>

#include "Controller/TFS/TFSScreenIds.h"
#include "bridge/BridgeLookup.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"

// One lookup: the service and method, and what it sends after the collection.
struct WorkItemLookups::Lookup {
    const char* service;
    const char* method;
    bool project;
    // The edited item's type, state and reason (empty texts when adding), up to this many.
    int itemFields;
    // What the person is told of a reply that lists nothing; nullptr where none is a list too
    // (no users: the name is typed).
    const char* missing;
    // Whether a save cannot do without the list: without it no form opens.
    bool saveNeeds;
};

// One fetch under way: the form that waits for it, and the lookups still out.
struct WorkItemLookups::Fetch {
    std::weak_ptr<DataControllerHost> screen;
    std::function<void()> ready;
    std::size_t outstanding = 0;
    bool failed = false;
};

void WorkItemLookups::fetch(std::function<void()> ready) {
    // The type is shown, not chosen, when editing. A list a save needs goes first (the type
    // when it is asked, else the states, which always are).
    std::vector<List> pending;
    for (List each : {Types, States, Areas, Iterations, Reasons, Users}) {
        if (each == Types && context_.edit) continue;
        const bool kept = each < States;
        if (kept && lists_[each]) continue;
        if (!kept) lists_[each].reset();
        pending.push_back(each);
    }
    if (pending.empty()) return ready();
    auto fetch = std::make_shared<Fetch>(Fetch{context_.screen, std::move(ready)});
    // Busy throughout, rather than once for each call with a gap between the first and the rest.
    if (auto screen = fetch->screen.lock()) screen->showHud();
    const Context context = context_;
    const std::vector<List> rest(pending.begin() + 1, pending.end());
    std::weak_ptr<WorkItemLookups> weak = weak_from_this();
    ask(pending.front(), context, [weak, context, rest, fetch](bool formMayOpen) {
        auto self = weak.lock();
        if (!formMayOpen || !self || rest.empty()) return finish(*fetch, formMayOpen && self);
        self->askTogether(rest, context, fetch);
    });
}

void WorkItemLookups::askTogether(const std::vector<List>& lists, const Context& context, const std::shared_ptr<Fetch>& fetch) {
    // Counted on the main queue, where every outcome arrives.
    fetch->outstanding = lists.size();
    for (List each : lists)
        ask(each, context, [fetch](bool formMayOpen) {
            if (!formMayOpen) fetch->failed = true;
            if (--fetch->outstanding == 0) finish(*fetch, !fetch->failed);
        });
}

void WorkItemLookups::finish(Fetch& fetch, bool allCame) {
    if (auto screen = fetch.screen.lock()) screen->hideHud();
    std::function<void()> ready = std::exchange(fetch.ready, nullptr);
    if (allCame && ready) ready();
}

void WorkItemLookups::ask(List which, const Context& context, std::function<void(bool formMayOpen)> answered) {
    static const Lookup lookups[ListCount] = {
        {"WorkItem", "GetWorkItemTypes", true, 0, "The bridge's answer holds no work-item types.", true},
        {"WorkItem", "GetAssignedTo", false, 0, nullptr, false},
        {"Server", "GetAreas", true, 0, "The bridge's answer holds no areas for the work item.", false},
        {"Server", "GetIterations", true, 0, "The bridge's answer holds no iterations for the work item.", false},
        {"WorkItem", "GetStates", true, 2, "The bridge's answer holds no states for the work item.", true},
        {"WorkItem", "GetReasons", true, 3, "The bridge's answer holds no reasons for the work item.", true}};
    const Lookup& lookup = lookups[which];
    auto parameters = std::make_shared<Array>(Array{context.collectionId});
    if (lookup.project) parameters->push_back(context.project);
    const std::string fields[] = {context.type, context.state, context.reason};
    for (int i = 0; i < lookup.itemFields; ++i) parameters->emplace_back(context.edit ? fields[i] : std::string());
    std::weak_ptr<WorkItemLookups> weak = weak_from_this();
    BridgeLookup::InvokeAppSingle(
        tfsService(lookup.service), lookup.method, parameters, lookup.missing ? ReplyNeed::list(lookup.missing) : ReplyNeed::nothing(),
        context.screen, Value(0),
        [weak, which, saveNeeds = lookup.saveNeeds, answered = std::move(answered)](const BridgeResponsePtr& response) {
            auto self = weak.lock();
            const std::optional<std::vector<std::string>> texts = replyList(response);
            if (self && texts) {
                std::vector<std::string> list = {LocalizedStrings::None()};
                list.insert(list.end(), texts->begin(), texts->end());
                self->lists_[which] = std::move(list);
            }
            // Only a list a save needs keeps the form from opening.
            answered(self && (texts || !saveNeeds));
        });
}
