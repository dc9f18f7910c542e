// The file dialog over the bridge host's files, against the fake bridge: the folder and
// pattern of each page, drives and folders opened as levels, files chosen, names typed for
// saving, folders made, entries renamed and deleted (and what a failed call leaves), rows
// the bridge sent without "Path" or "Type", and the home button.

#include <gtest/gtest.h>

#include "tests/screens/FileBrowserTesting.h"

namespace {

// sent compares each request's "Type" with this name, so bridge calls to other services never
// count in the expectations below.
constexpr const char* kFileManager = "DuzoRiriva.Service.FileManager";

// Fixture for the remote dialog. launch shows it, open and projects go down level by level, and
// sent reads back what the bridge was asked. The request log is shared by the whole test, so a
// test calls bridge.clearRequests() just before the action it measures; without that, the exact
// comparisons would also see the pages loaded on the way. The delegate goes in as a weak pointer,
// so a test that reads its log must hold the chooser itself.
class RemoteBrowser : public FileBrowserTest {
protected:
    // The host launches the remote dialog; its first page is loaded.
    template <class Host>
    FileBrowserViewControllerPtr launch(UIDriver& driver, Host& host, bool save, std::weak_ptr<FileBrowserProtocol> chooser,
                                        const std::string& pattern = "*.sln", const std::string& startup = "") {
        host.showFileBrowser(save, pattern, "sln", startup, "Open Solution", std::move(chooser));
        driver.settle();
        auto dialog = shownDialog(host);
        // A missing dialog comes back as null for the caller's assertion to report. The result of
        // the wait is dropped, so a non-null dialog does not prove that its rows arrived.
        if (dialog) waitForRows(driver, dialog);
        return dialog;
    }
    // Waits for the level's page.
    static bool waitForRows(UIDriver& driver, const FileBrowserViewControllerPtr& level) {
        // A page counts as loaded once it has a row, so a folder that lists nothing looks the same
        // as one that never answered. Use this only for levels the fake bridge fills.
        const bool loaded = runUntil([&] { return level->dataController()->count() > 0; });
        driver.settle();
        return loaded;
    }
    // Opens the folder row as a further level and waits for its page.
    FileBrowserViewControllerPtr open(UIDriver& driver, const FileBrowserViewControllerPtr& level, const std::string& name) {
        // Null stands for three failures: the row could not be tapped, no new level came up (the
        // top level is still the one tapped), or the new level got no rows. Callers therefore
        // assert on the result before using it.
        if (!tapDisclosure(driver, level, name)) return nullptr;
        auto next = topLevel(level);
        if (!next || next == level || !waitForRows(driver, next)) return nullptr;
        return next;
    }
    // The positional parameters of the calls of that method, the token left out.
    std::vector<Array> sent(const std::string& method) {
        // Calls are kept in the order they were made. A request with the parameters {token,
        // "C:\\", "*.sln"} is returned as {"C:\\", "*.sln"}.
        std::vector<Array> calls;
        for (const auto& request : bridge.requests()) {
            const Value& body = request.json;
            if (!body.isDictionary() || body["Type"].stringValue() != kFileManager || body["Method"].stringValue() != method) continue;
            // A matching request whose "Parameters" is not an array still counts as a call, with
            // an empty list, so the number of calls stays right.
            Array parameters = body["Parameters"].isArray() ? body["Parameters"].asArray() : Array{};
            // The check for empty is needed because erasing begin() of an empty container is
            // undefined.
            if (!parameters.empty()) parameters.erase(parameters.begin());
            calls.push_back(parameters);
        }
        return calls;
    }
    // Builds the expected parameter list in the same form as sent returns it, so the two compare
    // with ==.
    static Array strings(std::initializer_list<const char*> texts) {
        Array values;
        for (const char* text : texts) values.emplace_back(text);
        return values;
    }
    // The C:\Projects level of an open dialog.
    FileBrowserViewControllerPtr projects(UIDriver& driver, const FileBrowserViewControllerPtr& dialog) {
        // A drive that did not open ends the walk here with null, so the second open never gets a
        // null level.
        auto drive = open(driver, dialog, "C:\\");
        return drive ? open(driver, drive, "Projects") : nullptr;
    }
};

TEST_F(RemoteBrowser, TheFirstPageAsksForTheStartFolderOrTheDrivesWithThePattern) {
    auto chooser = std::make_shared<ObjectChooser>();
    {
        // The block ends the pad's driver and host before the phone's are made; the chooser
        // outlives both.
        UIDriver driver("ipad");
        auto host = showHost(driver);
        auto dialog = launch(driver, *host, false, chooser);
        ASSERT_TRUE(dialog);
        // With no start folder the first parameter is the empty text, and the answer is the list
        // of drives.
        EXPECT_EQ(sent("GetDirectoryCotents"), std::vector<Array>{strings({"", "*.sln"})});
        EXPECT_EQ(names(dialog), (std::vector<std::string>{"C:\\", "D:\\"}));
        EXPECT_EQ(dialog->getMenuGridData(0)->Image, "adbuiltin");
        EXPECT_EQ(dialog->title(), "Open Solution");
        driver.snap("remote-file-dialog-drives-ipad.png");
    }

    // A caller's start folder, and no pattern: the empty text.
    UIDriver phone("iphone");
    auto phoneHost = showHost(phone);
    // Drops the pad's page call, since the comparison below allows exactly one.
    bridge.clearRequests();
    auto started = launch(phone, *phoneHost, true, chooser, "", "C:\\");
    ASSERT_TRUE(started);
    EXPECT_EQ(sent("GetDirectoryCotents"), std::vector<Array>{strings({"C:\\", ""})});
    EXPECT_EQ(names(started).front(), "Projects");
}

TEST_F(RemoteBrowser, ADriveOpensItsPathAsALevelCarryingTheDialog) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto host = showHost(driver);
        auto chooser = std::make_shared<ObjectChooser>();
        auto dialog = launch(driver, *host, true, chooser);
        ASSERT_TRUE(dialog);
        // The typed name differs from the default "*.sln", so finding it on the next level shows
        // that the text was carried over and not set afresh.
        typeName(driver, dialog, "New.sln");
        bridge.clearRequests();
        auto drive = open(driver, dialog, "C:\\");
        ASSERT_TRUE(drive);
        EXPECT_EQ(sent("GetDirectoryCotents"), std::vector<Array>{strings({"C:\\", "*.sln"})});
        EXPECT_EQ(drive->title(), "C:\\");
        EXPECT_TRUE(drive->saveDialog());
        EXPECT_EQ(drive->type(), "sln");
        EXPECT_EQ(drive->defaultFileName(), "*.sln");
        EXPECT_EQ(drive->fileBrowserDelegate(), chooser);
        EXPECT_EQ(drive->fileName()->text(), "New.sln");
        EXPECT_EQ(drive->getMenuGridData(std::uint64_t(rowNamed(drive, "readme.txt")))->Image, "workitems");

        auto folder = open(driver, drive, "Projects");
        ASSERT_TRUE(folder);
        // The log was not cleared after the drive opened, so it holds the drive's page first and
        // this folder's last; back() picks the folder's.
        EXPECT_EQ(sent("GetDirectoryCotents").back(), strings({"C:\\Projects", "*.sln"}));
        driver.snap(std::string("remote-file-dialog-projects-") + device + ".png");
    }
}

TEST_F(RemoteBrowser, AFileIsChosenAndTheDelegateClosesTheDialog) {
    UIDriver driver("iphone");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>(ObjectChooser::Hooks::WithSender);
    auto dialog = launch(driver, *host, true, chooser);
    auto folder = projects(driver, dialog);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(tapDisclosure(driver, folder, "Stelvane.sln"));
    ASSERT_EQ(chooser->log.files.size(), 1u);
    EXPECT_EQ(chooser->log.files[0]->name(), "Stelvane.sln");
    EXPECT_EQ(chooser->log.files[0]->fullName(), "C:\\Projects\\Stelvane.sln");
    // A chosen file is identified by its own full path and has no parent. A name typed for saving
    // is the reverse: an empty full path and the folder as parent.
    EXPECT_FALSE(chooser->log.files[0]->parent());
    EXPECT_EQ(chooser->log.types, std::vector<std::string>{"sln"});
    // The browser itself closes nothing.
    EXPECT_EQ(chooser->log.dismissedWithSender, 0);
    // On the phone the levels are pushed, so the folder still being on top shows that nothing was
    // popped.
    EXPECT_EQ(navigation->topViewController(), folder);
}

TEST_F(RemoteBrowser, SaveNamesAFileInTheFolderOnScreenNotAmongTheDrives) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, true, chooser);

    // Among the drives: nothing to save into, and no folder to make.
    dialog->fileName()->setText("New.sln");
    // This call and addRow each put up their own message, which is why the same text is expected
    // twice.
    dialog->saveButtonTouch();
    dialog->dataController()->addRow();
    driver.settle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"No Drive selected.", "No Drive selected."}));
    EXPECT_FALSE(dialog->dataController()->lastDetailViewController());

    auto folder = projects(driver, dialog);
    ASSERT_TRUE(folder);
    struct Case {
        std::string name;
        bool accepted;
    };
    // The refused names are empty, dots alone, or contain a separator, a colon or a control
    // character. The length 8 (3 + 1 + 4) keeps the text behind the NUL; without it the string
    // would end at "nul" and the embedded byte would go untested.
    for (const Case& c : {Case{"", false}, Case{".", false}, Case{"..", false}, Case{"..\\..\\boot.ini", false},
                          Case{"a/b", false}, Case{"C:evil", false}, Case{"tab\there", false},
                          Case{std::string("nul\0byte", 8), false}, Case{"New Solution.sln", true}}) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        folder->fileName()->setText(c.name);
        folder->saveButtonTouch();
        driver.settle();
        EXPECT_EQ(messages(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Invalid File Name."});
    }
    // Nine names were tried and one file arrived, so none of the eight refused names reached the
    // delegate.
    ASSERT_EQ(chooser->log.files.size(), 1u);
    const FileInfoPtr& file = chooser->log.files[0];
    EXPECT_EQ(file->name(), "New Solution.sln");
    EXPECT_EQ(file->fullName(), "");
    ASSERT_TRUE(file->parent());
    EXPECT_EQ(file->parent()->name(), "Projects");
    EXPECT_EQ(file->parent()->fullName(), "C:\\Projects");
    EXPECT_EQ(chooser->log.saveModes, std::vector<bool>{true});
}

TEST_F(RemoteBrowser, TheFolderFormMakesAFolderInTheFolderOnScreen) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    auto folder = projects(driver, dialog);
    ASSERT_TRUE(folder);
    auto data = folder->dataController();
    performSelector(*data, "add:");
    driver.settle();
    auto form = openedForm(folder);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->edited->name(), "");

    // Names the host could take for another folder's are refused before anything is sent.
    for (const std::string name : {"", "..", "a\\b", "x:y"}) {
        SCOPED_TRACE(name);
        MessageHelper::recorder().clear();
        form->save(name);
        driver.settle();
        EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Directory."});
    }
    EXPECT_TRUE(sent("CreateDirectory").empty());

    bridge.clearRequests();
    MessageHelper::recorder().clear();
    form->save("Docs");
    ASSERT_TRUE(runUntil([&] { return form->saves == 1; }));
    driver.settle();
    EXPECT_EQ(sent("CreateDirectory"), std::vector<Array>{strings({"C:\\Projects", "Docs"})});
    EXPECT_EQ(messages(), std::vector<std::string>{"Directory created."});
    // The level reloads.
    ASSERT_TRUE(runUntil([&] { return !sent("GetDirectoryCotents").empty(); })) << "the level never reloaded";
    EXPECT_EQ(sent("GetDirectoryCotents"), std::vector<Array>{strings({"C:\\Projects", "*.sln"})});
}

TEST_F(RemoteBrowser, AFailedCallIsToldByTheBridgeClientAndChangesNothing) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    auto drive = open(driver, dialog, "C:\\");
    ASSERT_TRUE(drive);
    // Taken before either failing call, to compare with the rows left at the end.
    const std::vector<std::string> before = names(drive);

    // A folder that is there already: the form stays open.
    drive->dataController()->setLastClickedButton(1);
    drive->dataController()->addRow();
    driver.settle();
    auto form = openedForm(drive);
    ASSERT_TRUE(form);
    // Cleared first so that the wait below ends on the alert of this save and not on an earlier
    // one.
    MessageHelper::recorder().clear();
    form->save("Windows");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Cannot create 'C:\\Windows': the folder already exists."});
    EXPECT_EQ(form->saves, 0);
    EXPECT_TRUE(drive->popupController());
    // The failed save left the form open, so it is closed by hand before a row is selected under
    // it.
    drive->dismissPopup();

    // A delete the host refuses: the rows stay, nothing reloads.
    ASSERT_TRUE(selectRow(driver, drive, "Windows"));
    bridge.clearRequests();
    MessageHelper::recorder().clear();
    // The call itself returns false; the host's refusal is a separate alert, which has to be
    // waited for.
    EXPECT_FALSE(drive->dataController()->deleteRow());
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Access to the path 'C:\\Windows' is denied."});
    EXPECT_TRUE(sent("GetDirectoryCotents").empty());
    EXPECT_EQ(names(drive), before);
}

TEST_F(RemoteBrowser, RenameAndDeleteSendThePathAndWhetherItIsAFile) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto dialog = launch(driver, *host, false, std::make_shared<ObjectChooser>());
    auto drive = open(driver, dialog, "C:\\");
    ASSERT_TRUE(drive);
    auto data = drive->dataController();

    // The flag is "Yes" for a file and the empty text for a folder. row is a std::string because
    // the expected question is joined from it with +.
    struct Case {
        std::string row;
        const char* path;
        const char* flag;
    };
    for (const Case& c : {Case{"Projects", "C:\\Projects", ""}, Case{"readme.txt", "C:\\readme.txt", "Yes"}}) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(selectRow(driver, drive, c.row));
        performSelector(*data, "edit:");
        driver.settle();
        auto form = openedForm(drive);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->builtTitle, "Rename Item");
        EXPECT_EQ(form->edited->name(), c.row);
        for (const char* name : {"", "..\\up", "a:b"}) {
            MessageHelper::recorder().clear();
            form->save(name);
            driver.settle();
            EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Name."}) << name;
        }
        // This holds on the second pass too, because the log was cleared before the first pass
        // confirmed its delete, which dropped that pass's Rename.
        EXPECT_TRUE(sent("Rename").empty());

        bridge.clearRequests();
        MessageHelper::recorder().clear();
        form->save("Renamed");
        ASSERT_TRUE(runUntil([&] { return form->saves == 1; }));
        driver.settle();
        // The old entry goes as a full path and the new one as a bare name: {"C:\\Projects",
        // "Renamed", ""} for the folder.
        EXPECT_EQ(sent("Rename"), std::vector<Array>{strings({c.path, "Renamed", c.flag})});
        EXPECT_EQ(messages(), std::vector<std::string>{"Renamed."});

        // Delete asks with the row's name, then sends the same path and flag and reloads.
        ASSERT_TRUE(selectRow(driver, drive, c.row));
        performSelector(*data, "remove:");
        UIAlertView* question = driver.alert();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->title(), "Confirmation");
        EXPECT_EQ(question->message(), "Delete " + c.row + "?");
        // Cleared while the question is still open, so that the calls seen next are those that
        // followed Ok. The reload comes after the delete, so once it is seen the Delete call is in
        // the log as well.
        bridge.clearRequests();
        ASSERT_TRUE(driver.pressAlertButton("Ok"));
        ASSERT_TRUE(runUntil([&] { return !sent("GetDirectoryCotents").empty(); }));
        driver.settle();
        EXPECT_EQ(sent("Delete"), std::vector<Array>{strings({c.path, c.flag})});
    }
}

TEST_F(RemoteBrowser, ARowWithoutPathOrTypeRefusesItsActionNamingTheColumn) {
    UIDriver driver("ipad");
    auto host = showHost(driver);
    auto chooser = std::make_shared<ObjectChooser>();
    auto dialog = launch(driver, *host, false, chooser);
    auto drive = open(driver, dialog, "C:\\");
    ASSERT_TRUE(drive);
    struct Case {
        std::string row;
        std::string message;
    };
    // Opening and deleting each report the missing column, hence the message twice per row.
    for (const Case& c : {Case{"$Recycle.Bin", "No value for Path."}, Case{"pagefile.sys", "No value for Type."}}) {
        SCOPED_TRACE(c.row);
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        ASSERT_TRUE(tapDisclosure(driver, drive, c.row));
        ASSERT_TRUE(selectRow(driver, drive, c.row));
        drive->dataController()->deleteRow();
        driver.settle();
        EXPECT_EQ(messages(), (std::vector<std::string>{c.message, c.message}));
        // Looks at the whole log and not just one method: the refusal comes before any call to the
        // bridge.
        EXPECT_TRUE(bridge.requests().empty());
        EXPECT_EQ(topLevel(dialog), drive);
    }
    EXPECT_TRUE(chooser->log.files.empty());
}

TEST_F(RemoteBrowser, HomeAsksTheDelegateToCloseTheDialog) {
    UIDriver driver("ipad");
    {
        // A screen closes its popup.
        auto host = showHost(driver);
        // The host is its own delegate here, so the request to close comes back to the screen that
        // owns the popup.
        auto dialog = launch(driver, *host, false, host);
        ASSERT_TRUE(host->simplepopupController());
        performSelector(*dialog->dataController(), "home:");
        driver.settle();
        EXPECT_FALSE(host->simplepopupController());
    }
    for (auto hooks : {ObjectChooser::Hooks::WithoutSender, ObjectChooser::Hooks::None}) {
        // Another object, when it has the hook; without it nothing happens.
        auto host = showHost(driver);
        auto chooser = std::make_shared<ObjectChooser>(hooks);
        auto dialog = launch(driver, *host, false, chooser);
        performSelector(*dialog->dataController(), "home:");
        driver.settle();
        EXPECT_EQ(chooser->log.dismissed, hooks == ObjectChooser::Hooks::None ? 0 : 1);
        // The dialog stays up with either hook setting: it only asks to be closed, and this
        // chooser just counts the request.
        EXPECT_EQ(shownDialog(*host), dialog);
    }
}

}  // namespace
