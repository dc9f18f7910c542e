#pragma once

// The data controller of every list of saved connections: the bridge list and each server
// type's list of saved servers. Its rows are stored records (Bridge or Server). Opening a row
// logs on to that connection (the subclass's getToken), and a log-on that worked goes on to
// the next screen (gotoNextScreen); a delete removes the stored record. Main queue only.

#include <memory>
#include <optional>
#include <string>

#include "screens/TableDataController.h"

class Server;

class ServerDataController : public TableDataController {
public:
    std::string className() const override { return "ServerDataController"; }

    // Logs on with the row's connection (getToken).
    void tapOnDisclosure(std::uint64_t row) override;
    // Opens the screen's child (or `childScreen` instead) through the screen's segue: the child
    // gets the tapped row in its node.
    void gotoNextScreen(const std::optional<std::string>& childScreen = std::nullopt);
    // Deletes the selected stored server and saves; true when it was one.
    bool deleteRow() override;
    // Saved servers match on their searchable fields (Server::searchBlock); the bridge list
    // matches its own way.
    void searchData(const std::string& text) override;

    // A new stored server, its texts empty, for an add form; nullptr once the store's refusal
    // was shown.
    static std::shared_ptr<Server> newServer();

    // Declared for the subclasses; nothing reads it.
    bool isTokenAcquired() const { return isTokenAcquired_; }
    void setIsTokenAcquired(bool acquired) { isTokenAcquired_ = acquired; }

private:
    bool isTokenAcquired_ = false;
};
