/*
 * Fills the grid from an answer held by the parent's data controller, choosing where to read it by
 * the parent screen's id.
 */
#include "screens/QueryResultDataController.h"

#include "bridge/MatrixResponse.h"
#include "bridge/ReplyContent.h"
#include "screens/Parent.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"

void QueryResultDataController::loadData(const ParentPtr& parent) {
    BaseDataControllerPtr under = parent ? parent->dataController() : nullptr;
    // With no controller underneath, the present table and rows stay as they are.
    if (!under) return;
    ScreenDataPtr screen = parent->screen();
    const bool studio = screen && screen->id == SCREEN_QUERY_STUDIO;
    MatrixResponsePtr answer = studio ? under->matrixResponse() : under->extraData().asObjectOf<MatrixResponse>();
    setResponse(answer);
    ResponseTablePtr shown = answer ? tableOf(*answer, 0) : nullptr;
    // Set even when nullptr, so that an earlier table does not stay beside an empty list.
    setTable(shown);
    if (!shown) {
        replaceRows({});
        return;
    }
    Array rows;
    rows.reserve(table()->Rows.size());
    for (const ResponseRowPtr& row : table()->Rows) rows.emplace_back(row);
    replaceRows(std::move(rows));
    initTablePickerData();
}
