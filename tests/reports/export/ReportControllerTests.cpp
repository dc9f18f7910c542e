// The export road from the menu's choice to the saved file, the mail or the error: what the
// grid screen is asked, what is written, and that the busy indicator always goes away.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/services/MFMailComposeViewController.h"
#include "reports/exportscreens/ReportController.h"
#include "reports/pdf/PdfReportGenerator.h"
#include "tests/foundation/StoreHome.h"
#include "tests/reports/export/ExportTesting.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"
#include "toolkit/QuorPreviewController.h"

namespace {

class ReportControllerTest : public StoreHome {
protected:
    void SetUp() override {
        StoreHome::SetUp();
        MFMailComposeViewController::clearComposedMails();
        MFMailComposeViewController::setCanSendMail(true);
        useGrid(ExportGrid::orders({{Value("disk"), Value(12)}}));
        std::filesystem::create_directories(documents());
    }
    void TearDown() override {
        MFMailComposeViewController::setCanSendMail(true);
        MFMailComposeViewController::clearComposedMails();
        // Alerts still on their way to the screen go up now and are let go with the rest: the
        // next test's saved-file alert must not wait behind them.
        ui->settle();
        StoreHome::TearDown();
    }

    void useGrid(std::unique_ptr<ExportGrid> newGrid) {
        grid = std::move(newGrid);
        navigation = std::make_shared<UINavigationController>(grid->screen);
        ui->setRoot(navigation);
        delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
        screen = std::make_shared<RecordingGridScreen>(grid->screen);
        controller = std::make_shared<ReportController>(screen, grid->source);
    }

    // The user picks the menu's row.
    void choose(std::size_t row) {
        controller->showMenu();
        ASSERT_TRUE(screen->menuChoice);
        screen->menuChoice(row);
    }
    std::string documents() const { return home() + "/Documents"; }
    bool settled() {
        return runUntil([&] { return screen->huds == 0; }) && ui->settle();
    }
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const auto& alert : alerts()) texts.push_back(alert.message);
        return texts;
    }

    std::unique_ptr<UIDriver> ui = std::make_unique<UIDriver>("ipad");
    std::unique_ptr<ExportGrid> grid;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<RecordingGridScreen> screen;
    std::shared_ptr<ReportController> controller;
};

TEST_F(ReportControllerTest, ASaveAsksForANameThenSavesTheGridAsItWasChosen) {
    choose(0);
    EXPECT_EQ(screen->menuRows.size(), 6u);
    EXPECT_EQ(screen->popupsDismissed, 1);  // the menu's popup, on a tablet
    EXPECT_EQ(controller->lastClickedButton(), ExportCode::SaveCSV);
    ASSERT_EQ(screen->browses.size(), 1u);
    EXPECT_FALSE(screen->browses[0].cloud);
    EXPECT_EQ(screen->browses[0].defaultFileName, "Orders.csv");
    EXPECT_EQ(screen->browses[0].type, "csv");
    EXPECT_EQ(screen->browses[0].title, "Save CSV");

    const std::string path = documents() + "/Orders.csv";
    screen->choose("Orders.csv", path);
    EXPECT_EQ(screen->huds, 1);
    // The grid was read whole at once, on this queue, into the document itself.
    EXPECT_FALSE(controller->report());
    // A page load ends before the document is saved: the document is still the chosen grid.
    grid->dataController->setTable(makeTable({{"Name", "Name", 1}}, {{Value("other")}}));
    ASSERT_TRUE(runUntil([&] { return !screen->saves.empty(); }));
    EXPECT_EQ(screen->huds, 0);
    const auto& save = screen->saves[0];
    EXPECT_EQ(save.name, path);
    EXPECT_FALSE(save.iCloud);
    EXPECT_EQ(text(save.data), "Name,Size\ndisk,12\n");
    EXPECT_EQ(save.delegate.lock(), controller);
    EXPECT_EQ(controller->lastSelectedFileName(), path);

    // "Close" does nothing; "Open" previews the saved file.
    auto alert = UIAlertView::initWithTitle("Information", "Successfully Saved.", controller, "Close", {"Open"});
    alert->setTag(1000);
    controller->alertViewDidDismissWithButtonIndex(*alert, 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    controller->alertViewDidDismissWithButtonIndex(*alert, 1);
    auto preview = std::dynamic_pointer_cast<QuorPreviewController>(navigation->viewControllers().back());
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->url());
    EXPECT_EQ(preview->url()->filePath(), path);
}

// The grid keeps loading pages and editing rows while the documents are made on another
// queue (run under ThreadSanitizer too): the documents hold the grid as it was chosen.
TEST_F(ReportControllerTest, ReloadsWhileDocumentsAreMadeDoNotReachThem) {
    GridRows rows;
    std::string expected = "Name,Size\n";
    for (int r = 0; r < 3000; ++r) {
        rows.push_back({Value("item " + std::to_string(r)), Value(r)});
        expected += "item " + std::to_string(r) + "," + std::to_string(r) + "\n";
    }
    useGrid(ExportGrid::orders(rows));
    for (std::size_t row : {0u, 2u}) {
        choose(row);
        screen->choose("Orders", documents() + (row == 0 ? "/Orders.csv" : "/Orders.xls"));
    }
    int reloads = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            const ResponseTablePtr old = grid->dataController->table();
            for (const auto& row : old->Rows) row->SetColumnValue("Name", Value("edited"), old->Columns);
            grid->dataController->setTable(makeTable({{"Name", "Name", 1}}, {{Value("page " + std::to_string(++reloads))}}));
            return screen->saves.size() == 2;
        }));
    EXPECT_EQ(text(screen->saves[0].data), expected);
    const Value sheet = readXls(screen->saves[1].data)["sheets"][0];
    EXPECT_EQ(sheet["rows"].count(), 3001u);
    EXPECT_EQ(sheet["rows"][3000][0].asString(), "item 2999");
}

TEST_F(ReportControllerTest, OnAPhoneTheMenuHasNoPopupToClose) {
    ui.reset();
    ui = std::make_unique<UIDriver>("iphone");
    useGrid(ExportGrid::orders({{Value("disk"), Value(12)}}));
    choose(2);
    EXPECT_EQ(screen->popupsDismissed, 0);
    ASSERT_EQ(screen->browses.size(), 1u);
    EXPECT_EQ(screen->browses[0].defaultFileName, "Orders.xls");
    EXPECT_EQ(screen->browses[0].title, "Save XLS");
}

TEST_F(ReportControllerTest, MailRowsGoStraightToTheComposer) {
    const struct {
        std::size_t row;
        const char* mime;
        const char* fileName;
    } cases[] = {{3, "text/csv", "Orders.csv"}, {5, "application/vnd.ms-excel", "Orders.xls"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        MFMailComposeViewController::clearComposedMails();
        if (navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        choose(c.row);
        EXPECT_EQ(controller->lastClickedButton(), 1001 + c.row);
        EXPECT_TRUE(screen->browses.empty());
        ASSERT_TRUE(settled());
        const auto mails = MFMailComposeViewController::composedMails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].subject, "Orders");
        EXPECT_EQ(mails[0].toRecipients, std::vector<std::string>{ReportController::mailRecipient});
        ASSERT_EQ(mails[0].attachments.size(), 1u);
        EXPECT_EQ(mails[0].attachments[0].mimeType, c.mime);
        EXPECT_EQ(mails[0].attachments[0].fileName, c.fileName);
    }
    EXPECT_EQ(text(MFMailComposeViewController::composedMails()[0].attachments[0].data).substr(0, 4), "\xD0\xCF\x11\xE0");

    MFMailComposeViewController::clearComposedMails();
    MFMailComposeViewController::setCanSendMail(false);
    choose(3);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"Mail not Configured."});
}

TEST_F(ReportControllerTest, ACloudSaveHidesTheIndicatorWhenTheCloudIsDone) {
    controller->setLastClickedButton(ExportCode::CloudXLS);
    controller->shareHandler();
    ASSERT_EQ(screen->browses.size(), 1u);
    EXPECT_TRUE(screen->browses[0].cloud);
    EXPECT_EQ(screen->browses[0].defaultFileName, "Orders.xls");
    screen->choose("Orders.xls", "");
    ASSERT_TRUE(runUntil([&] { return !screen->saves.empty(); }));
    const auto& save = screen->saves[0];
    EXPECT_TRUE(save.iCloud);
    EXPECT_EQ(save.name, "Orders.xls");
    EXPECT_EQ(text(save.data).substr(0, 4), "\xD0\xCF\x11\xE0");
    EXPECT_EQ(screen->huds, 1);
    ASSERT_TRUE(save.completionHandler);
    save.completionHandler();
    EXPECT_EQ(screen->huds, 0);
}

// The grid loads more rows than a sheet holds while the save dialog is open: the
// spreadsheet cannot be made from the grid as it is when the user chooses the file.
TEST_F(ReportControllerTest, ADocumentThatCannotBeMadeIsNeitherSavedNorMailed) {
    const std::string tooLarge = "This grid has 65536 rows; a spreadsheet holds 65,535. Save it as CSV.";
    // The file the user chose holds an earlier save.
    const std::string path = documents() + "/Orders.xls";
    std::ofstream(path) << "earlier";
    choose(2);
    grid->dataController->setTable(makeTable({{"Name", "Name", 1}}, GridRows(65536, {Value("x")})));
    screen->choose("Orders.xls", path);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->saves.empty());
    EXPECT_EQ(fileText(path), "earlier");
    EXPECT_EQ(messages(), std::vector<std::string>{tooLarge});

    // To the cloud: nothing saved, and the indicator no cloud completion would hide is gone.
    grid->dataController->setTable(makeTable({{"Name", "Name", 1}}, {{Value("x")}}));
    controller->setLastClickedButton(ExportCode::CloudXLS);
    controller->shareHandler();
    grid->dataController->setTable(makeTable({{"Name", "Name", 1}}, GridRows(65536, {Value("x")})));
    screen->choose("Orders.xls", "");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->saves.empty());
    EXPECT_EQ(screen->hudsShown, 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{tooLarge, tooLarge}));

    // A mail is refused at once: it opens no dialog.
    choose(5);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    EXPECT_EQ(messages().size(), 3u);
    EXPECT_EQ(screen->hudsShown, 2);
}

TEST_F(ReportControllerTest, GridsTooLargeForASpreadsheetAreRefusedBeforeTheDialog) {
    useGrid(std::make_unique<ExportGrid>(std::vector<GridColumn>{{"A", "A", 1}}, GridRows(65536, {Value("x")})));
    choose(2);
    choose(5);
    EXPECT_TRUE(screen->browses.empty());
    EXPECT_EQ(screen->hudsShown, 0);
    EXPECT_EQ(messages(), std::vector<std::string>(2, "This grid has 65536 rows; a spreadsheet holds 65,535. Save it as CSV."));
    // CSV holds it.
    choose(0);
    EXPECT_EQ(screen->browses.size(), 1u);
}

TEST_F(ReportControllerTest, CellsTheSpreadsheetAlteredAreToldInOneAlertAfterTheSave) {
    useGrid(ExportGrid::orders({{Value(std::string(40000, 'a')), Value(1)},
                                {Value(std::string(33000, 'b')), Value(2)},
                                {Value(std::string("a\0b", 3)), Value(3)}}));
    choose(2);
    screen->choose("Orders.xls", documents() + "/Orders.xls");
    ASSERT_TRUE(settled());
    ASSERT_EQ(screen->saves.size(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"2 cells were cut to 32,767 characters; CSV keeps them whole.\n"
                                                   "A cell held NUL characters, which the spreadsheet shows as \"\xEF\xBF\xBD\"; CSV keeps them."});
}

// The notice about altered cells belongs to a spreadsheet that was written or handed to the
// composer: a save or mail that fails says why and nothing after it.
TEST_F(ReportControllerTest, ASpreadsheetThatWasNotWrittenTellsOnlyWhy) {
    const struct {
        const char* name;
        std::uint64_t code;
        std::string path;
        std::vector<std::string> messages;
    } cases[] = {
        {"a folder that is gone", ExportCode::SaveXLS, "/gone/Orders.xls",
         {"The file “Orders.xls” doesn’t exist."}},
        {"the cloud, which never finishes", ExportCode::CloudXLS, "", {}},
        {"mail without an account", ExportCode::MailXLS, "", {"Mail not Configured."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        useGrid(ExportGrid::orders({{Value(std::string("a\0b", 3)), Value(3)}}));
        MFMailComposeViewController::setCanSendMail(false);
        controller->setLastClickedButton(c.code);
        controller->shareHandler();
        if (c.code != ExportCode::MailXLS) screen->choose("Orders.xls", c.path.empty() ? "" : documents() + c.path);
        ASSERT_TRUE(runUntil([&] { return screen->huds == 0 || !screen->saves.empty(); }));
        ASSERT_TRUE(ui->settle());
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(ReportControllerTest, APdfSaveHidesTheIndicatorOnlyWhenThePdfIsDone) {
    auto generator = std::make_shared<PdfReportGenerator>();
    controller->setPdfGenerator(generator);
    choose(1);
    ASSERT_EQ(screen->browses.size(), 1u);
    EXPECT_EQ(screen->browses[0].defaultFileName, "Orders.pdf");
    const std::string path = documents() + "/Orders.pdf";
    screen->choose("Orders.pdf", path);
    EXPECT_EQ(controller->lastSelectedFileName(), path);

    // A second export asks the generator while it renders: it is told why, and its indicator goes.
    auto otherScreen = std::make_shared<RecordingGridScreen>(grid->screen);
    auto other = std::make_shared<ReportController>(otherScreen, grid->source);
    other->setPdfGenerator(generator);
    other->setLastClickedButton(ExportCode::MailPDF);
    other->shareHandler();
    ASSERT_TRUE(runUntil([&] { return !screen->saves.empty() && otherScreen->huds == 0; }));

    const auto& save = screen->saves[0];
    EXPECT_EQ(save.hudsWhenSaved, 0);
    EXPECT_EQ(save.name, path);
    EXPECT_EQ(text(save.data).substr(0, 5), "%PDF-");
    EXPECT_EQ(screen->huds, 0);
    // A report that never started: the whole error, which a person can quote.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(PdfReportGenerator::kBusyMessage), std::string::npos);
    EXPECT_NE(messages()[0].find(PdfReportError::kDomain), std::string::npos);
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
}

// A report that started and could not be rendered says why in words, as a failed file does.
TEST_F(ReportControllerTest, APdfWhoseRenderingFailsSaysWhyInWords) {
    auto generator = std::make_shared<PdfReportGenerator>();
    // Header and footer leave the rows no room.
    generator->setPageCounter([](PdfReportPageRenderer&, const std::string&) { return 0; });
    controller->setPdfGenerator(generator);
    choose(1);
    screen->choose("Orders.pdf", documents() + "/Orders.pdf");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->saves.empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(alerts()[0].message, "The page header and footer leave no room for the rows.");
}

}  // namespace
