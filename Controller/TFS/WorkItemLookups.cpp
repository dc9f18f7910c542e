#include "Controller/TFS/WorkItemLookups.h"

#include <utility>

#include "Controller/TFS/TFSScreenIds.h"
#include "bridge/BridgeLookup.h"
#include "foundation/LocalizedStrings.h"

// One lookup: the service and method, and what it sends after the collection.
struct WorkItemLookups::Lookup {
    const char* service;
    const char* method;
    bool project;
    // The edited item's type, state and reason (empty texts when adding), up to this many.
    int itemFields;
};

// One fetch under way: the form that waits for it, and the lookups still out.
struct WorkItemLookups::Fetch {
    std::weak_ptr<DataControllerHost> screen;
    std::function<void()> ready;
    std::size_t outstanding = 0;
    bool failed = false;
};

void WorkItemLookups::fetch(std::function<void()> ready) {
    // In the order the form shows them; the type is shown, not chosen, when editing.
    std::vector<List> pending;
    for (List each : {Types, Areas, Iterations, States, Reasons, Users}) {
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
    ask(pending.front(), context, [weak, context, rest, fetch](bool gave) {
        auto self = weak.lock();
        if (!gave || !self || rest.empty()) return finish(*fetch, gave && self);
        self->askTogether(rest, context, fetch);
    });
}

void WorkItemLookups::askTogether(const std::vector<List>& lists, const Context& context, const std::shared_ptr<Fetch>& fetch) {
    // Counted on the main queue, where every outcome arrives.
    fetch->outstanding = lists.size();
    for (List each : lists)
        ask(each, context, [fetch](bool gave) {
            if (!gave) fetch->failed = true;
            if (--fetch->outstanding == 0) finish(*fetch, !fetch->failed);
        });
}

void WorkItemLookups::finish(Fetch& fetch, bool allCame) {
    if (auto screen = fetch.screen.lock()) screen->hideHud();
    std::function<void()> ready = std::exchange(fetch.ready, nullptr);
    if (allCame && ready) ready();
}

void WorkItemLookups::ask(List which, const Context& context, std::function<void(bool gave)> answered) {
    static const Lookup lookups[ListCount] = {
        {"WorkItem", "GetWorkItemTypes", true, 0}, {"WorkItem", "GetAssignedTo", false, 0}, {"Server", "GetAreas", true, 0},
        {"Server", "GetIterations", true, 0},      {"WorkItem", "GetStates", true, 2},      {"WorkItem", "GetReasons", true, 3}};
    const Lookup& lookup = lookups[which];
    auto parameters = std::make_shared<Array>(Array{context.collectionId});
    if (lookup.project) parameters->push_back(context.project);
    const std::string fields[] = {context.type, context.state, context.reason};
    for (int i = 0; i < lookup.itemFields; ++i) parameters->emplace_back(context.edit ? fields[i] : std::string());
    std::weak_ptr<WorkItemLookups> weak = weak_from_this();
    BridgeLookup::InvokeAppSingle(
        tfsService(lookup.service), lookup.method, parameters, context.screen, Value(0),
        [weak, which, answered = std::move(answered)](const BridgeResponsePtr& response) {
            auto self = weak.lock();
            const SingleResponsePtr reply = response ? response->singleResponse : nullptr;
            const bool gave = self && reply && reply->Success;
            if (gave) {
                std::vector<std::string> list = {LocalizedStrings::None()};
                for (const Value& row : reply->Rows) list.push_back(row.stringValue());
                self->lists_[which] = std::move(list);
            }
            answered(gave);
        });
}
