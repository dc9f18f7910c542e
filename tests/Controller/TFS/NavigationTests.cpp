// Where a tap on a TFS row leads and what each nested list asks: source-control folders open
// as nested lists of their own path, files the viewer; query folders nest, queries run; history
// opens the changesets for one segue only.

#include <gtest/gtest.h>

#include "Controller/TFS/SourceViewController.h"
#include "tests/Controller/TFS/TFSChainTesting.h"

namespace {

// Opens rows and presses history on lists fed by a fake bridge, then checks which screen came up
// and with which parameters it asked for its content. openRow taps a row and gives the list then
// on top, which is the same list when the tap opened nothing; a file's viewer is taken from the
// navigation instead. Replies set by a test apply to lists loaded afterwards, so they are set
// before the row that leads to them is opened. Each list's request builds on the row opened before
// it, so the order of the taps is part of what is checked.
class Navigation : public TFSChainTest {};

TEST_F(Navigation, SourceControlFoldersNestThreeDeepAndAFileOpensTheViewer) {
    UIDriver driver("ipad");
    ChainGridPtr top = openTile(driver, project(driver), "SourceControl");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->title(), "SourceControl");
    EXPECT_EQ(parametersOf("SourceControl"), texts({kCollectionId, "$/Harbour"}));
    EXPECT_EQ(top->data()->getDynamicImage(0), "adbuiltin");
    EXPECT_EQ(top->data()->getDynamicImage(1), "workitems");

    ChainGridPtr src = openRow(driver, top, 0);
    // Compared with the list above and not just with null, because a tap that opens nothing gives
    // that list back.
    ASSERT_NE(src, top);
    EXPECT_EQ(src->title(), "src");
    EXPECT_EQ(parametersOf("SourceControl"), texts({kCollectionId, "$/Harbour/src"}));

    answer("Server", "SourceControl",
           listReply({"Item", "ItemType", "ServerItem"}, {{"lib", "Folder", "$/Harbour/src/lib"},
                                                          {"Pier.cs", "File", "$/Harbour/src/lib/Pier.cs"}}));
    // Two folders are opened here, one inside the other. The reply set above serves both, so lib
    // lists a folder and Pier.cs in its turn.
    ChainGridPtr lib = openRow(driver, openRow(driver, src, 0), 0);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->title(), "lib");
    EXPECT_EQ(parametersOf("SourceControl"), texts({kCollectionId, "$/Harbour/src/lib"}));
    // Every folder pushes a list of its own and none is reused, so going back returns one level at
    // a time.
    EXPECT_EQ(navigation->viewControllers().size(), 8u);

    openRow(driver, lib, 1);
    auto viewer = std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitForCall("DownloadFile"));
    EXPECT_EQ(parametersOf("DownloadFile"), texts({kCollectionId, "$/Harbour/src/lib/Pier.cs", "", "", "", ""}));
    EXPECT_EQ(viewer->title(), "Pier.cs");
}

TEST_F(Navigation, QueryFoldersNestAndEveryOtherRowRunsItsQuery) {
    UIDriver driver("ipad");
    ChainGridPtr queries = openTile(driver, project(driver), "Queries");
    ASSERT_TRUE(queries);
    // The top level has no folder above it and sends an empty path; the folder opened next sends
    // "Shared Queries" in that place.
    EXPECT_EQ(parametersOf("Queries"), texts({kCollectionId, "Harbour", ""}));

    ChainGridPtr shared = openRow(driver, queries, 0);
    ASSERT_NE(shared, queries);
    EXPECT_EQ(shared->screen()->id, "SCREEN_TFS_QUERY_ID");
    EXPECT_EQ(parametersOf("Queries"), texts({kCollectionId, "Harbour", "Shared Queries"}));

    ChainGridPtr result = openRow(driver, shared, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->screen()->id, "SCREEN_TFS_EXECUTE_QUERY_ID");
    EXPECT_EQ(parametersOf("ExecuteQuery"), texts({kCollectionId, "f0d1c2b3-0000-4000-8000-000000000002"}));

    // A row without a Type is no folder.
    navigation->popViewControllerAnimated(false);
    answer("Query", "Queries", listReply({"Name", "Type", "Path", "Id"}, {{"Untyped", "", "Shared Queries/Untyped", "q-9"}}));
    // shared still shows the rows of its first reply; it has to be loaded again for the untyped
    // row to become row 0.
    shared->setRefresh(true);
    load(shared);
    ChainGridPtr untyped = openRow(driver, shared, 0);
    ASSERT_TRUE(untyped);
    EXPECT_EQ(untyped->screen()->id, "SCREEN_TFS_EXECUTE_QUERY_ID");
    EXPECT_EQ(parametersOf("ExecuteQuery"), texts({kCollectionId, "q-9"}));
}

TEST_F(Navigation, HistoryOpensTheChangesetsOnceAndAFolderStillOpensAFolder) {
    UIDriver driver("ipad");
    ChainGridPtr top = openTile(driver, project(driver), "SourceControl");
    ASSERT_TRUE(top);
    // History works on the selected row, without opening it; the path asked for below is that of
    // row 0, "$/Harbour/src".
    top->selected = 0;
    press(top, "history:");
    driver.settle();
    // The local variable top hides the fixture's method of that name, hence this->.
    ChainGridPtr history = this->top();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->screen()->id, "SCREEN_TFS_SOURCECONTROL_HISTORY_ID");
    load(history);
    EXPECT_EQ(parametersOf("GetHistory"), texts({kCollectionId, "$/Harbour/src"}));

    navigation->popViewControllerAnimated(false);
    driver.settle();
    // The same row as before, now tapped: had the choice of history outlived its one use, this
    // would open the changesets again.
    ChainGridPtr folder = openRow(driver, top, 0);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->screen()->id, "SCREEN_TFS_SOURCE_CONTROL_ID");
    EXPECT_EQ(folder->title(), "src");
}

TEST_F(Navigation, AFolderChangeOpensNothingAndAFileChangeTheViewer) {
    UIDriver driver("ipad");
    answer("Changeset", "Changes",
           listReply({"Item", "ItemType", "Id", "Changeset", "ServerItem"},
                     {{"src", "Folder", "8800", "1289", "$/Harbour/src"}, {"Program.cs", "File", "8812", "1289", "$/Harbour/src/Program.cs"}}));
    // This is still the source-control list; the changesets themselves are in history, opened from
    // it below.
    ChainGridPtr changesets = walk(driver, project(driver), {"SourceControl"});
    ASSERT_TRUE(changesets);
    changesets->selected = 0;
    press(changesets, "history:");
    driver.settle();
    ChainGridPtr history = top();
    ASSERT_TRUE(history);
    load(history);
    ChainGridPtr changes = openRow(driver, history, 0);
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->screen()->id, "SCREEN_TFS_CHANGESET_CHANGES_ID");
    // The changeset goes as the number 1289 here, while the download at the end of this test sends
    // it as the text "1289". The types matter in both comparisons.
    EXPECT_EQ(parametersOf("Changes"), (Array{Value(kCollectionId), Value(1289)}));
    EXPECT_EQ(openRow(driver, changes, 0), changes) << "a folder opens nothing";
    openRow(driver, changes, 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController()));
    ASSERT_TRUE(waitForCall("DownloadFile"));
    // A file reached through a changeset is asked for by its Id and Changeset, 8812 and 1289; its
    // ServerItem is not sent, unlike for a file opened from source control.
    EXPECT_EQ(parametersOf("DownloadFile"), texts({kCollectionId, "8812", "1289", "", "", ""}));
}

}  // namespace
