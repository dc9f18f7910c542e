// Bridge replies are read into the response objects straight from the network: a reply that
// cannot be read must end in the reader's exception, never a crash.

#include <cstdint>
#include <string_view>

#include "bridge/MatrixResponse.h"
#include "bridge/SingleResponse.h"
#include "platform/foundation/NSException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Value reply = Value::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size), static_cast<std::string*>(nullptr));
    try {
        (void)SingleResponse().FromDictionary(reply);
    } catch (const NSException&) {
    }
    try {
        MatrixResponse matrix;
        matrix.FromDictionary(reply);
        for (const auto& table : matrix.Tables) {
            for (const auto& row : table->Rows) (void)row->ToDictionary(table->Columns);
            if (!table->Columns.empty() && table->Columns[0]->Name) (void)table->GetRowsForColumn(*table->Columns[0]->Name);
            (void)table->toDictionary();
        }
    } catch (const NSException&) {
    }
    return 0;
}
