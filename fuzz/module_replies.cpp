// Whatever the bridge answers an object action, the action ends in one of three ways: it
// opens what it read, it shows one message (the bridge caller's failure, or what the reply
// lacks of what the call needs: "The bridge returned no result."), or it does nothing. The
// reply is checked against each action's need and read as its call reads it: as a matrix
// (script columns, size and help), and as a single reply (SQL Server script and drop).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Controller/Database/DatabaseBridgeDataController.h"
#include "bridge/BridgeResponse.h"
#include "bridge/ReplyContent.h"
#include "bridge/ReplyNeed.h"
#include "foundation/JSONConverter.h"
#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"

namespace {

// What the actions say, recorded instead of shown.
MessageRecorder& recorder() {
    static const auto installed = [] {
        auto made = std::make_shared<MessageRecorder>();
        MessageHelper::setPresenter(made);
        return made;
    }();
    return *installed;
}

// The script columns of the modules' "Script" replies.
constexpr const char* kColumns[] = {"CREATE TABLE", "CREATE VIEW", "QUERY", "TEXT", "text"};

// The reply as the bridge caller hands it over; nullptr when it could not be read (the caller
// then tells the user and the action hears of no reply). The caller's failure message counts
// as the one message, and so does a reply with Success that lacks what the call needs, which
// the caller hands over as a refusal.
BridgeResponsePtr delivered(const Value& json, bool matrix, const ReplyNeed& need, std::size_t& messages) {
    auto response = std::make_shared<BridgeResponse>();
    try {
        SingleResponsePtr reply;
        if (matrix) {
            auto read = std::make_shared<MatrixResponse>();
            read->FromDictionary(json);
            response->matrixResponse = read;
            reply = read;
        } else {
            reply = SingleResponse().FromDictionary(json);
            response->singleResponse = reply;
        }
        if (!reply->Success && reply->Message) ++messages;
        if (reply->Success && need.lackIn(*reply, "Script")) {
            reply->Success = false;
            ++messages;
        }
    } catch (const NSException&) {
        ++messages;
        return nullptr;
    }
    return response;
}

// One action's reading of the reply; traps when it both opened something and said something,
// or said more than one thing.
void readAsAction(const Value& json, bool matrix, const std::optional<std::string>& column) {
    recorder().clear();
    std::size_t messages = 0;
    const ReplyNeed need = !matrix ? ReplyNeed::text("The bridge returned no result.")
                           : column ? ReplyNeed::cellText(*column, "The bridge returned no result.")
                                    : ReplyNeed::table();
    const BridgeResponsePtr reply = delivered(json, matrix, need, messages);
    bool opened = false;
    if (reply && DatabaseBridgeDataController::succeeded(reply)) {
        if (!matrix) opened = replyText(reply).has_value();
        else if (column) opened = replyCellText(reply, *column).has_value();
        else opened = replyTable(reply) != nullptr;  // size and help show the whole reply
        // What the reply was checked for is there to read.
        if (!opened) __builtin_trap();
    }
    messages += recorder().messages().size();
    if (messages > 1 || (opened && messages > 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Anything but an object is no reply, as the bridge caller reads it.
    const Value json = JSONConverter::FromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* column : kColumns) readAsAction(json, true, std::string(column));
    readAsAction(json, true, std::nullopt);
    readAsAction(json, false, std::nullopt);
    return 0;
}
