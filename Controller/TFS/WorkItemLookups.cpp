#include "Controller/TFS/WorkItemLookups.h"

#include <functional>

#include "Controller/TFS/TFSScreenIds.h"
#include "bridge/BridgeCaller.h"
#include "foundation/LocalizedStrings.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// The block on the main queue, at once when already there.
void onMainQueue(const std::function<void()>& block) {
    if (DispatchQueue::isMainThread()) block();
    else DispatchQueue::main()->sync(block);
}

}  // namespace

// One lookup: the service and method, and what it sends after the collection.
struct WorkItemLookups::Lookup {
    const char* service;
    const char* method;
    bool project;
    // The edited item's type, state and reason (empty texts when adding), up to this many.
    int itemFields;
};

WorkItemLookups::Context WorkItemLookups::context() {
    Context copy;
    onMainQueue([&] { copy = context_; });
    return copy;
}

std::vector<std::string> WorkItemLookups::workitemTypes() { return kept(Types, {"WorkItem", "GetWorkItemTypes", true, 0}); }
std::vector<std::string> WorkItemLookups::validUsers() { return kept(Users, {"WorkItem", "GetAssignedTo", false, 0}); }
std::vector<std::string> WorkItemLookups::areas() { return kept(Areas, {"Server", "GetAreas", true, 0}); }
std::vector<std::string> WorkItemLookups::iterations() { return kept(Iterations, {"Server", "GetIterations", true, 0}); }

std::vector<std::string> WorkItemLookups::states() {
    return ask({"WorkItem", "GetStates", true, 2}, context()).value_or(std::vector<std::string>{});
}

std::vector<std::string> WorkItemLookups::reasons() {
    return ask({"WorkItem", "GetReasons", true, 3}, context()).value_or(std::vector<std::string>{});
}

std::vector<std::string> WorkItemLookups::kept(Kept which, const Lookup& lookup) {
    std::optional<std::vector<std::string>> found;
    onMainQueue([&] { found = kept_[which]; });
    if (found) return *found;
    found = ask(lookup, context());
    if (!found) return {};
    onMainQueue([&] { kept_[which] = found; });
    return *found;
}

std::optional<std::vector<std::string>> WorkItemLookups::ask(const Lookup& lookup, const Context& context) {
    auto parameters = std::make_shared<Array>(Array{context.collectionId});
    if (lookup.project) parameters->push_back(context.project);
    const std::string fields[] = {context.type, context.state, context.reason};
    for (int i = 0; i < lookup.itemFields; ++i) parameters->emplace_back(context.edit ? fields[i] : std::string());
    BridgeResponsePtr response =
        BridgeCaller::InvokeAppSingle(tfsService(lookup.service), lookup.method, parameters, context.delegate, nullptr, Value(0), true);
    const SingleResponsePtr reply = response ? response->singleResponse : nullptr;
    if (!reply || !reply->Success) return std::nullopt;
    std::vector<std::string> list = {LocalizedStrings::None()};
    for (const Value& row : reply->Rows) list.push_back(row.stringValue());
    return list;
}
