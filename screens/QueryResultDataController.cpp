#include "screens/QueryResultDataController.h"

#include "bridge/MatrixResponse.h"
#include "screens/Parent.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"

void QueryResultDataController::loadData(const ParentPtr& parent) {
    BaseDataControllerPtr under = parent ? parent->dataController() : nullptr;
    if (!under) return;
    ScreenDataPtr screen = parent->screen();
    const bool studio = screen && screen->id == SCREEN_QUERY_STUDIO;
    MatrixResponsePtr answer = studio ? under->matrixResponse() : under->extraData().asObjectOf<MatrixResponse>();
    setResponse(answer);
    if (!answer || answer->Tables.empty() || !answer->Tables.front()) {
        setTable(nullptr);
        replaceRows({});
        return;
    }
    setTable(answer->Tables.front());
    Array rows;
    rows.reserve(table()->Rows.size());
    for (const ResponseRowPtr& row : table()->Rows) rows.emplace_back(row);
    replaceRows(std::move(rows));
    initTablePickerData();
}
