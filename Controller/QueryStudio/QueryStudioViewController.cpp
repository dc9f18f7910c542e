#include "Controller/QueryStudio/QueryStudioViewController.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "Controller/QueryStudio/QueryDataController.h"
#include "bridge/ReplyContent.h"
#include "foundation/AlertViewHelper.h"
#include "foundation/DeviceHelper.h"
#include "foundation/FileManager.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/RaisedError.h"
#include "foundation/ShownText.h"
#include "foundation/StelvaneAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "screens/BarUnderlayView.h"
#include "screens/FileBrowserDialog.h"
#include "screens/ScreenConstants.h"

namespace {

const char* const kNewTabTitle = "Query";

std::function<std::uint32_t()>& keySource() {
    static std::function<std::uint32_t()> source = [] {
        std::array<std::uint8_t, 4> bytes{};
        SecureRandom::fill(bytes);
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data(), bytes.size());
        return value;
    };
    return source;
}

std::shared_ptr<StelvaneAppDelegate> application() { return StelvaneAppDelegate::ApplicationDelegate(); }

// A phone with a notch, held either way: upright its strip is at the top, sideways at a side
// (where the top has no inset to tell it by).
bool onNotchedPhone() {
    if (DeviceHelper::isIPHONENOTCH()) return true;
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    const UIEdgeInsets safe = window ? window->safeAreaInsets() : UIEdgeInsetsZero;
    return DeviceHelper::isIPHONE() && (safe.left > 0 || safe.right > 0);
}

// What the question after a failed run says: which statement failed, as one line cut short (the
// tab holds it whole).
std::string failedRunQuestion(const std::string& statement) {
    std::string line;
    for (const char c : statement) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank) line += c;
        else if (!line.empty() && line.back() != ' ') line += ' ';
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    constexpr std::size_t namedCharacters = 60;
    return LocalizedStrings::getMessageWithFormat("Query execution failed for “%@”. Do you want to see the query?",
                                                  {Value(shownText(line, namedCharacters))});
}

MatrixResponsePtr replyOf(const TabPagePtr& page) { return page ? page->tabData().asObjectOf<MatrixResponse>() : nullptr; }

// Whether Table has something to open: a table whose columns name what its rows hold. A
// table without columns (and so without rows) is no result to show.
bool holdsTableToShow(const MatrixResponse& reply) {
    return std::any_of(reply.Tables.begin(), reply.Tables.end(),
                       [](const ResponseTablePtr& table) { return table && namesColumns(*table); });
}

// Whether the file can be a query text: not too large for the editor, no NUL byte.
bool isQueryText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // the reading reports what is wrong with it
    std::array<char, 64 * 1024> buffer{};
    std::uintmax_t total = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const std::size_t got = std::size_t(in.gcount());
        total += got;
        if (total > QueryStudioViewController::largestQueryFile) return false;
        if (std::memchr(buffer.data(), '\0', got)) return false;
    }
    return true;
}

}  // namespace

void QueryStudioViewController::setKeySource(std::function<std::uint32_t()> source) { keySource() = std::move(source); }

// Opening -------------------------------------------------------------------------------------

void QueryStudioViewController::initProperties() {
    BaseViewController::initProperties();
    if (auto data = std::dynamic_pointer_cast<QueryDataController>(dataController())) data->setEditor(studioSelf());
}

void QueryStudioViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The bands beside the studio, where the navigation controller shows the screen's
    // background, are its bars' colour, however it was opened.
    if (onNotchedPhone())
        if (auto style = currentStyle()) view()->setBackgroundColor(style->toolbarColor());
    multiTab_ = MultiTabView::initWithParent(self(), CGPointZero, true, true);
    // Under the notch and the status bar, the strip's colour, as the navigation bar's elsewhere.
    BarUnderlayView::addBehind(multiTab_);
    QueryStudioContentViewControllerPtr first = addQueryPage(kNewTabTitle);
    // The studio runs its statements where it was opened, wherever it shows again.
    if (auto data = std::dynamic_pointer_cast<QueryDataController>(dataController())) data->keepContext(parent());
    // A script action leaves its text for the studio; taken once, so that a later opening
    // from the same screen does not show it again.
    if (const ParentPtr& node = parent())
        if (const BaseDataControllerPtr& caller = node->dataController())
            if (caller->extraData().isString()) {
                first->query()->setText(caller->extraData().stringValue());
                caller->setExtraData(Value());
            }
    if (screen()) setTitle(screen()->title);
}

void QueryStudioViewController::customViewWillAppear() {
    BaseViewController::customViewWillAppear();
    if (UINavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
}

void QueryStudioViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    ViewTouch();
    if (UINavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
}

void QueryStudioViewController::orientationChanged() {
    BaseViewController::orientationChanged();
    if (!multiTab_) return;
    multiTab_->reloadData();
    // At once, and again once the pages have their new size below.
    if (QueryStudioContentViewController* tab = controllerOf(fromTab())) tab->revealResult();
    std::weak_ptr<QueryStudioViewController> weak = studioSelf();
    DispatchQueue::main()->after(0.01, [weak] {
        auto studio = weak.lock();
        if (!studio || studio->multiTab_->tabPages().empty()) return;
        studio->multiTab_->selectTab(NSIndexPath::indexPathForItem(std::int64_t(studio->multiTab_->currentIndex()), 0));
    });
    DispatchQueue::main()->after(0.02, [weak] {
        auto studio = weak.lock();
        if (!studio) return;
        studio->setScrollViewSize();
        if (QueryStudioContentViewController* tab = studio->controllerOf(studio->fromTab())) tab->revealResult();
    });
}

void QueryStudioViewController::setScrollViewSize() {
    if (!multiTab_) return;
    multiTab_->resetContentFrame();
    UINavigationController* navigation = navigationController();
    const CGSize size = navigation ? navigation->view()->bounds().size : view()->bounds().size;
    // As wide as the pages: the studio's width, less the sides of the safe area it reaches
    // into (none once the navigation controller has placed it inside).
    const UIEdgeInsets reach = view()->safeAreaInsets();
    const double width = view()->bounds().size.width - reach.left - reach.right;
    const CGSize content = CGSizeMake(width, std::max(size.height, width));
    for (const TabPagePtr& page : multiTab_->tabPages())
        if (QueryStudioContentViewController* tab = controllerOf(page)) tab->setContentSize(content);
}

// Tabs ----------------------------------------------------------------------------------------

QueryStudioContentViewControllerPtr QueryStudioViewController::addQueryPage(const std::string& title) {
    QueryStudioContentViewControllerPtr tab = QueryStudioContentViewController::initWithParent(studioSelf());
    multiTab_->addPage(tab, title);
    std::weak_ptr<QueryStudioViewController> weak = studioSelf();
    DispatchQueue::main()->after(0.03, [weak] {
        if (auto studio = weak.lock()) studio->setScrollViewSize();
    });
    return tab;
}

void QueryStudioViewController::newTab() { addQueryPage(kNewTabTitle); }

void QueryStudioViewController::deleteTab(const TabPagePtr& page) {
    if (page && holdsPage(page)) multiTab_->deletePage(page->index());
}

TabPagePtr QueryStudioViewController::runningPage(const Value& tag) const {
    if (!tag.isInteger()) return nullptr;
    auto found = runs_.find(tag.intValue());
    return found == runs_.end() ? nullptr : found->second.page;
}

std::optional<QueryStudioViewController::Run> QueryStudioViewController::takeRun(const Value& tag) {
    if (!tag.isInteger()) return std::nullopt;
    auto found = runs_.find(tag.intValue());
    if (found == runs_.end()) return std::nullopt;
    Run run = std::move(found->second);
    runs_.erase(found);
    return run;
}

QueryStudioContentViewController* QueryStudioViewController::controllerOf(const TabPagePtr& page) const {
    return page ? dynamic_cast<QueryStudioContentViewController*>(page->tabpageController().get()) : nullptr;
}

bool QueryStudioViewController::holdsPage(const TabPagePtr& page) const {
    const auto& pages = multiTab_->tabPages();
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

QueryStudioContentViewControllerPtr QueryStudioViewController::contentController() const {
    return multiTab_ ? std::dynamic_pointer_cast<QueryStudioContentViewController>(multiTab_->currentPage()) : nullptr;
}

TabPagePtr QueryStudioViewController::fromTab() const { return multiTab_ ? multiTab_->tabPage() : nullptr; }

std::optional<std::string> QueryStudioViewController::currentQuery() const {
    auto tab = contentController();
    if (!tab) return std::nullopt;
    return tab->query()->text();
}

std::optional<std::string> QueryStudioViewController::currentTabTitle() const {
    TabPagePtr page = fromTab();
    if (!page) return std::nullopt;
    return page->title();
}

void QueryStudioViewController::ViewTouch() {
    if (auto tab = contentController()) {
        tab->query()->resignFirstResponder();
        tab->result()->resignFirstResponder();
    }
}

// Executing -----------------------------------------------------------------------------------

void QueryStudioViewController::executeQuery() {
    auto tab = contentController();
    TabPagePtr page = fromTab();
    auto data = std::dynamic_pointer_cast<QueryDataController>(dataController());
    if (!tab || !page || !data) return;
    if (tab->query()->text().empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::QueryInvalid(), false);
        return;
    }
    // The request carries a number for the tab, not the tab: the request is let go on the
    // bridge client's thread, where no view may end.
    const std::int64_t number = nextQueryNumber_++;
    runs_[number] = Run{page, tab->query()->text()};
    Query query{.query = tab->query()->text(), .nonquery = tab->nonQuery()->isOn() ? "S" : "N", .isAsync = true, .tag = Value(number)};
    tab->tableButton()->setHidden(true);
    data->executeQuery(query);
}

void QueryStudioViewController::holdUntilAnswered() {
    if (auto delegate = application()) delegate->setAsyncQueryViewController(studioSelf());
}

void QueryStudioViewController::requestStarted(const std::shared_ptr<BridgeRequest>& request) {
    TabPagePtr page = request ? runningPage(request->tag) : nullptr;
    if (!page) page = fromTab();
    QueryStudioContentViewController* tab = controllerOf(page);
    if (tab && tab->async()->isOn()) return;
    if (request) busyRequests_.insert(request.get());
    BaseViewController::requestStarted(request);
}

void QueryStudioViewController::requestCompleted(const std::shared_ptr<BridgeResponse>& response) {
    auto keep = studioSelf();
    const BridgeRequestPtr request = response ? response->bridgeRequest : nullptr;
    const std::optional<Run> run = request ? takeRun(request->tag) : std::nullopt;
    TabPagePtr page = run ? run->page : fromTab();
    // The busy indicator ends for the request that started it, whatever the switch says now.
    const bool madeBusy = request ? busyRequests_.erase(request.get()) > 0 : true;
    ViewTouch();
    MatrixResponsePtr reply = response ? response->matrixResponse : nullptr;
    if (page) page->setTabData(reply ? Value(reply) : Value());
    dataController()->setResponse(reply);

    QueryStudioContentViewController* tab = controllerOf(page);
    const bool offered = tab && tab->async()->isOn();
    // An asynchronous query that failed in transport tells its error as the busy path does.
    if (madeBusy) BaseViewController::requestCompleted(response);
    else if (response && response->error) showRaisedError(response->error);

    if (tab && !offered) {
        tab->result()->setText(shownText(reply && reply->Message ? *reply->Message : std::string()));
        tab->scrollResultIntoView(true);
    }
    if (tab && reply && reply->Success && holdsTableToShow(*reply)) tab->tableButton()->setHidden(false);
    // A run that failed, whether refused, never answered or answered unreadably, has been told
    // why; the question still comes, so that the studio can be taken back with the statement.
    if (offered) {
        const bool failed = !reply || !reply->Success || (response && response->error);
        offerResult(page, failed ? failedRunQuestion(run ? run->statement : tab->query()->text())
                                 : LocalizedStrings::QueryExecutionCompleted());
    }
    releaseIfSettled();
}

void QueryStudioViewController::offerResult(const TabPagePtr& page, const std::string& question) {
    std::int32_t value = 0;
    std::string key;
    do {
        value = std::int32_t(keySource()());
        key = std::to_string(value);
    } while (value == overwriteAlertTag || asyncResults_.count(key));
    // Waiting from now on, so that the studio is held until the answer.
    asyncResults_[key] = page;
    auto alert = UIAlertView::initWithTitle(LocalizedStrings::Confirmation(), question, studioSelf(), LocalizedStrings::Cancel(),
                                            {LocalizedStrings::OK()});
    alert->setTag(std::int64_t(value));
    // Shown once the bridge client's error for a failed reply, put up on the main queue before
    // the studio heard of the reply, stands before it: the failure is told first.
    DispatchQueue::main()->async([alert] { alert->show(); });
}

void QueryStudioViewController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    auto keep = studioSelf();
    if (alertView.tag() == overwriteAlertTag) {
        if (buttonIndex == 1) localSaveFile();
        saveFileInfo_ = nullptr;
        return;
    }
    auto found = asyncResults_.find(std::to_string(alertView.tag()));
    if (found == asyncResults_.end()) return;
    TabPagePtr page = found->second;
    asyncResults_.erase(found);
    if (buttonIndex == 1) {
        if (holdsPage(page)) {
            displayAsyncResults(page);
            if (page != fromTab()) multiTab_->selectTab(NSIndexPath::indexPathForItem(std::int64_t(page->index()), 0));
        } else {
            MessageHelper::ShowMessage(LocalizedStrings::QueryWindowNotAvaialble(), false);
            addQueryPage(kNewTabTitle);
            std::weak_ptr<QueryStudioViewController> weak = studioSelf();
            DispatchQueue::main()->after(0.1, [weak, page] {
                if (auto studio = weak.lock()) studio->displayAsyncResultsForInvalidQueryWindow(page);
            });
            DispatchQueue::main()->after(0.5, [weak] {
                if (auto studio = weak.lock()) studio->multiTab_->selectLastTab();
            });
        }
    }
    releaseIfSettled();
}

void QueryStudioViewController::displayAsyncResults(const TabPagePtr& page) {
    QueryStudioContentViewController* tab = controllerOf(page);
    if (!tab) return;
    MatrixResponsePtr reply = replyOf(page);
    tab->result()->setText(shownText(reply && reply->Message ? *reply->Message : std::string()));
    if (reply && holdsTableToShow(*reply)) tab->tableButton()->setHidden(false);
    bringToFront();
    // As a reply the screen waited for; a query being typed keeps its line in view instead.
    if (!tab->query()->isFirstResponder()) tab->scrollResultIntoView(true);
}

void QueryStudioViewController::displayAsyncResultsForInvalidQueryWindow(const TabPagePtr& page) {
    TabPagePtr current = fromTab();
    if (!current || !page) return;
    current->setTabData(page->tabData());
    displayAsyncResults(current);
    QueryStudioContentViewController* closed = controllerOf(page);
    if (QueryStudioContentViewController* tab = controllerOf(current); tab && closed) tab->query()->setText(closed->query()->text());
}

void QueryStudioViewController::bringToFront() {
    auto studio = studioSelf();
    auto delegate = application();
    UIViewControllerPtr visible = delegate ? delegate->currentViewController() : nullptr;
    if (!visible || visible == studio) return;
    UINavigationController* navigation = visible->navigationController();
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    // Still on the stack below what is shown (its result grid, say): back to it, not a
    // second push.
    if (std::find(stack.begin(), stack.end(), studio) != stack.end()) navigation->popToViewController(studio.get(), true);
    else navigation->pushViewController(studio, true);
}

void QueryStudioViewController::releaseIfSettled() {
    if (!runs_.empty() || !asyncResults_.empty()) return;
    if (auto delegate = application()) delegate->releaseAsyncQueryViewController(this);
}

void QueryStudioViewController::showTable() {
    TabPagePtr page = fromTab();
    if (!page) return;
    dataController()->setResponse(replyOf(page));
    performSegueWithIdentifier(SEGUE_MENU);
}

// Files ---------------------------------------------------------------------------------------

void QueryStudioViewController::showQueryFileDialog(bool saveDialog, const std::string& defaultFileName, const std::string& title) {
    showLocalFileBrowser(saveDialog, defaultFileName, "sql", "", title, studioSelf());
}

void QueryStudioViewController::fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) {
    if (sender.saveDialog()) saveQuery(file);
    else openQuery(file);
}

void QueryStudioViewController::saveQuery(const FileInfoPtr& file) {
    std::optional<std::string> text = currentQuery();
    if (!text || text->empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::QueryInvalid(), false);
        return;
    }
    saveFileInfo_ = file;
    if (FileManager::isFileExists(file)) {
        AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(), LocalizedStrings::FileAlreadyExistsOverwrite(),
                                            studioSelf(), overwriteAlertTag);
        return;
    }
    localSaveFile();
    saveFileInfo_ = nullptr;
}

void QueryStudioViewController::localSaveFile() {
    TabPagePtr page = fromTab();
    std::optional<std::string> text = currentQuery();
    if (!saveFileInfo_ || !page || !text) return;
    // A file that cannot be written is told; the tab keeps its title.
    try {
        FileManager::writeToTextFile(saveFileInfo_, *text);
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return;
    }
    page->setTitle(saveFileInfo_->name());
    multiTab_->refreshTitle();
    MessageHelper::ShowMessage(LocalizedStrings::SaveSuccess(), false);
}

void QueryStudioViewController::openQuery(const FileInfoPtr& file) {
    if (!file) return;
    const std::string path = file->parent() ? file->parent()->fullName() + "/" + file->name() : file->fullName();
    if (!isQueryText(path)) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("This file is not a query text."), true);
        return;
    }
    std::string text;
    try {
        text = FileManager::readtTextFile(file);
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return;
    }
    addQueryPage(file->name())->query()->setText(std::move(text));
}
