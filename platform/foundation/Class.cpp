#include "platform/foundation/Class.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    // Guards `classes`: registration happens at start-up, lookups on any thread.
    std::mutex mutex;
    std::map<std::string, Class<Object>, std::less<>> classes;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

bool registerClass(const Class<Object>& cls) {
    // A named class is looked up in this registry: under its own name it would stand for itself.
    if (!cls || cls.isNamed()) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.classes.insert_or_assign(cls.name(), cls);
    return true;
}

Class<Object> NSClassFromString(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? Class<Object>() : it->second;
}
