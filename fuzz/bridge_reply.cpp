// Bridge replies are read into the response objects straight from the network: a reply that
// cannot be read must end in the reader's exception, never a crash. A matrix reply whose rows
// are read while it is parsed must end exactly as the same reply parsed whole and then read.

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/MatrixResponse.h"
#include "bridge/SingleResponse.h"
#include "foundation/JSONConverter.h"
#include "platform/foundation/NSException.h"

namespace {

// The failure's reason ("" for none) and the tables read, as JSON.
std::string outcome(MatrixResponse& matrix, void (*read)(MatrixResponse&, std::string_view), std::string_view text) {
    std::string failure;
    try {
        read(matrix, text);
    } catch (const NSException& exception) {
        failure = exception.reason();
    }
    Array tables;
    for (const auto& table : matrix.Tables) tables.emplace_back(table->toDictionary());
    return failure + "|" + std::to_string(matrix.Success) + "|" + matrix.Message.value_or("-") + "|" +
           Value(std::move(tables)).toJSON().value_or("?");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Value reply = Value::fromJSON(text, static_cast<std::string*>(nullptr));
    try {
        (void)SingleResponse().FromDictionary(reply);
    } catch (const NSException&) {
    }
    MatrixResponse whole, parsed;
    const std::string wholeOutcome =
        outcome(whole, [](MatrixResponse& m, std::string_view t) { m.FromDictionary(JSONConverter::FromJSON(t)); }, text);
    const std::string parsedOutcome = outcome(parsed, [](MatrixResponse& m, std::string_view t) { m.FromJSON(t); }, text);
    if (wholeOutcome != parsedOutcome) __builtin_trap();
    try {
        for (const auto& table : parsed.Tables) {
            for (const auto& row : table->Rows) (void)row->ToDictionary(table->Columns);
            if (!table->Columns.empty() && table->Columns[0]->Name) (void)table->GetRowsForColumn(*table->Columns[0]->Name);
        }
    } catch (const NSException&) {
    }
    return 0;
}
