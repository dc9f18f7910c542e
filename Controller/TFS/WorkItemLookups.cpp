#include "Controller/TFS/WorkItemLookups.h"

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
    // Counted on the main queue, where every outcome arrives.
    auto outstanding = std::make_shared<std::size_t>(pending.size());
    for (List each : pending)
        ask(each, context_, [outstanding, ready] {
            if (--*outstanding == 0) ready();
        });
}

void WorkItemLookups::ask(List which, const Context& context, std::function<void()> answered) {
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
        tfsService(lookup.service), lookup.method, parameters, context.delegate, Value(0),
        [weak, which, answered = std::move(answered)](const BridgeResponsePtr& response) {
            auto self = weak.lock();
            if (!self) return;
            const SingleResponsePtr reply = response ? response->singleResponse : nullptr;
            if (reply && reply->Success) {
                std::vector<std::string> list = {LocalizedStrings::None()};
                for (const Value& row : reply->Rows) list.push_back(row.stringValue());
                self->lists_[which] = std::move(list);
            }
            answered();
        });
}
