#pragma once

// The data controller of one module's saved servers (machines, TFS servers): the stored
// records of the module's server type, shown as tiles named after the server or as columns.
// A tap logs on through the module's own call and, once the per-server token has come back,
// opens the module's first screen with the tapped record in its node. Adding opens the
// screen's form on a new record; saving checks the record (the subclass's rules) and stores
// it only when every rule holds, else lists every broken rule in one alert.
//
// Main queue only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controller/Modules/ServerModule.h"
#include "foundation/Server.h"
#include "screens/ServerDataController.h"

class NSManagedObjectContext;

class ModuleServersDataController : public ServerDataController {
public:
    // The module of that application id; the tiles show `image`.
    ModuleServersDataController(const std::string& application, std::string image);

    // The module's saved servers, in store order. The first load on a store also tells, in one
    // alert, of saved servers whose type no module knows (they stay in the store).
    void loadData(const ParentPtr& parent) override;
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;

    // A new record, its texts empty, in the screen's form.
    void addRow() override;
    // Sets the module's type, checks the record and saves the store; false, after one alert
    // listing every broken rule, when a rule fails (nothing is stored then).
    bool saveRow(const Value& row) override;

    // Logs on with the tapped server.
    void getToken(const Value& row) override;

protected:
    // The messages of the broken rules, in the order they are shown.
    virtual std::vector<std::string> validationMessages(const Server& server) = 0;
    // A new record's own values, after its texts were emptied; none here.
    virtual void prepareNewServer(Server& server) {}

    static bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
    static Value text(const std::optional<std::string>& value) { return value ? Value(*value) : Value(); }
    // The list's server of that name other than `server` itself, in list order; nullptr for none.
    ServerPtr otherNamed(const std::string& name, const Server& server) const;
    ServerPtr serverAt(std::uint64_t row) const;

    const ServerModule& module() const { return module_; }

private:
    // The alert of loadData: how many such servers and their types; nothing when there are none.
    static void tellOfUnknownServers();
    // The store last told of: every module's list loads on the same store, and one alert is
    // enough for all of them until another store is opened.
    static std::weak_ptr<NSManagedObjectContext> toldOfUnknownServers_;

    const ServerModule& module_;
    std::string image_;
};
