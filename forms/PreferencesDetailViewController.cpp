/*
 * Builds the settings form, checks what was entered and writes it to the user defaults. Each bound
 * element carries a key, and the save looks the entered values up under those keys, so a row's
 * bind and the matching lookup have to change together. The numbers are checked before the first
 * setter runs. The setters are followed by one write to disk, and only when that succeeds does the
 * user see the success message and the new look. Saving, resetting and sizing share one way of
 * finding the settings object: the form's row, then the application's, then a fresh instance.
 */
#include "forms/PreferencesDetailViewController.h"

#include <cmath>
#include <cstdint>
#include <system_error>

#include "forms/FormBooleanElement.h"
#include "forms/FormButtonElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/DebugHelper.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/StelvaneAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "screens/MainCollectionViewController.h"

namespace {

constexpr std::int64_t highestPort = 65535;

Array valuesOf(std::initializer_list<const char*> names) {
    Array items;
    for (const char* name : names) items.emplace_back(name);
    return items;
}

// The value passed here is only what the switch starts with; binding a row to the tree puts the
// stored setting in its place.
std::shared_ptr<FormBooleanElement> flag(const std::string& title, bool value, const std::string& bind) {
    auto element = std::make_shared<FormBooleanElement>(title, value);
    element->setBind(bind);
    return element;
}

std::shared_ptr<FormDecimalElement> number(const std::string& title, const std::string& bind) {
    auto element = std::make_shared<FormDecimalElement>(title, Value());
    element->setBind(bind);
    return element;
}

FormSectionPtr buttonSection(const std::string& title, const std::string& action) {
    auto button = std::make_shared<FormButtonElement>(title);
    button->setControllerAction(action);
    auto section = std::make_shared<FormSection>();
    section->addElement(button);
    return section;
}

// The whole number under the key when it is one of at least `lowest` (and at most `highest`).
std::optional<std::int64_t> wholeNumber(const Dictionary& values, const char* key, std::int64_t lowest,
                                        std::int64_t highest = INT64_MAX) {
    const Value* value = values.find(key);
    // A missing key and a value of another type are refused alike, so neither can pass as 0.
    if (!value || !value->isNumber()) return std::nullopt;
    // A number past 64 bits (the field's nearest double to 20 nines) is refused, not clamped.
    constexpr double beyond = 9223372036854775808.0;
    // Written as a negated "less than" so that NaN, for which every such comparison is false, is
    // refused too. The size checks come before the conversion to 64 bits, which could not hold the
    // refused numbers.
    if (value->isDouble() && !(std::abs(value->asDouble()) < beyond)) return std::nullopt;
    // An unsigned 9223372036854775808 is one more than the signed maximum and ends here.
    if (value->isUnsigned() && value->asUnsigned() > std::uint64_t(INT64_MAX)) return std::nullopt;
    const std::int64_t whole = value->intValue();
    // Both ends are inclusive: with 1 and 65535 for the port, 1 and 65535 pass while 0 and 65536
    // give nullopt.
    if (whole < lowest || whole > highest) return std::nullopt;
    return whole;
}

// A switch the form has no row for leaves its setting as stored.
void setFlag(const Dictionary& values, const char* key, Preferences& settings, void (Preferences::*setter)(bool)) {
    // An absent key means "leave alone", not "off". Save relies on this for "statusbar" and
    // "disablebuttonborder", which have no row in the form, and for "gradient", whose row is left
    // out on iOS 7.
    if (const Value* value = values.find(key)) (settings.*setter)(value->boolValue());
}

// Unlike setFlag, an absent key is not skipped: the caller gets an empty Value and passes it on to
// the setter.
Value itemOf(const Dictionary& values, const char* key) {
    const Value* value = values.find(key);
    return value ? *value : Value();
}

// The system's own words for why a file could not be written, as it gives them ("I/O error",
// "Is a directory"): they fill a sentence of their own, so their case stays.
std::string reasonOf(const NSError& error) {
    // The sources are tried from the most specific to the most general, and each later one is used
    // only while the text is still empty.
    std::string reason;
    if (const Value& underlying = error.userInfo().get(NSUnderlyingErrorKey); underlying.isDictionary())
        reason = underlying[NSLocalizedDescriptionKey].stringValue();
    // The POSIX code is the errno value, so the standard library can put it into words; codes of 0
    // or below are no errno and fall through to the error's own texts.
    if (reason.empty() && error.domain() == NSPOSIXErrorDomain && error.code() > 0)
        reason = std::generic_category().message(int(error.code()));
    if (reason.empty()) reason = error.localizedFailureReason();
    if (reason.empty()) reason = error.localizedDescription();
    while (!reason.empty() && reason.back() == '.') reason.pop_back();
    // Final full stops are gone by now, because saveFailureMessage ends its sentence with one: "Is
    // a directory." comes out as "Is a directory".
    return reason;
}

}  // namespace

const ActionTable& PreferencesDetailViewController::classActions() {
    // Built once, on the first call, on top of the base class's table, which is where "onSave:"
    // comes from. The names here must match the action strings given to the buttons in createForm.
    static const ActionTable table =
        ActionTable::declare<PreferencesDetailViewController>(QuickDetailViewController::classActions())
            .action("onDefaults:", &PreferencesDetailViewController::onDefaults)
            .action("onEmail:", &PreferencesDetailViewController::onEmail)
            .action("onHelp:", &PreferencesDetailViewController::onHelp);
    return table;
}

std::string PreferencesDetailViewController::supportAddress() { return std::string("support@") + QuorAppDelegate::siteHost; }

Array PreferencesDetailViewController::backgroundItems() {
    return valuesOf({"TinyGrid", "WhiteCarbonFiber", "DiamondUpholstery", "FabricPlaid", "Noisy", "SubtleStripes",
                     "TexturedPaper", "WhiteBrickWall"});
}

Array PreferencesDetailViewController::imageThemeItems() {
    return valuesOf({"DarkGrey", "LightGrey", "Blue", "Red", "RubyRed", "Green", "NeonPurple", "MossGreen", "Purple",
                     "Magenta", "Teal", "Lime", "Brown", "Pink", "Orange"});
}

Array PreferencesDetailViewController::barThemeItems() {
    // "White" exists only for the bars, so the list is the 15 image themes with it in front, 16
    // choices in all. A theme added to imageThemeItems appears here as well.
    Array items{Value("White")};
    for (const Value& item : imageThemeItems()) items.push_back(item);
    return items;
}

PreferencesPtr PreferencesDetailViewController::preferences() const {
    // The row bound to the form wins, so that saving and resetting change the same object the form
    // displays; the application's settings serve when no Preferences row was given.
    if (auto row = currentRow().asObjectOf<Preferences>()) return row;
    std::shared_ptr<QuorAppDelegate> application = QuorAppDelegate::ApplicationDelegate();
    if (application && application->currentPreferences()) return application->currentPreferences();
    // The settings live in the user defaults: any instance reads and writes the same ones.
    return std::make_shared<Preferences>();
}

FormRootElementPtr PreferencesDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("PreferencesDetailViewController");
    root->setTitle(LocalizedStrings::Preferences());

    // The part of each bind after the colon is the key Save reads, for example "numberValue:tiles"
    // and "tiles". A renamed key on one side only would make Save refuse the number, or pass over
    // the switch.
    auto style = std::make_shared<FormSection>(LocalizedStrings::Style());
    style->addElement(radioChoice(backgroundItems(), LocalizedStrings::Background(), "selectedItem:background"));
    style->addElement(radioChoice(imageThemeItems(), LocalizedStrings::ImageTheme(), "selectedItem:imagetheme"));
    style->addElement(radioChoice(barThemeItems(), LocalizedStrings::BarTheme(), "selectedItem:bartheme"));
    // Without this row the entered values hold no "gradient", and the stored setting survives a
    // save on iOS 7.
    if (!DeviceHelper::isIOS7()) style->addElement(flag(LocalizedStrings::Gradient(), true, "boolValue:gradient"));
    style->addElement(number(LocalizedStrings::Tiles(), "numberValue:tiles"));
    style->addElement(number(LocalizedStrings::Rows(), "numberValue:rows"));
    style->addElement(flag(LocalizedStrings::AutofitFont(), true, "boolValue:autofitfont"));
    root->addSection(style);

    auto others = std::make_shared<FormSection>(LocalizedStrings::Others());
    others->addElement(flag(LocalizedStrings::SSLValidation(), true, "boolValue:sslvalidation"));
    others->addElement(number(LocalizedStrings::IncomeingPort(), "numberValue:listenerPort"));
    others->addElement(flag(LocalizedStrings::Language(), true, "boolValue:ioslanguage"));
    others->addElement(flag(LocalizedStrings::Debug(), false, "boolValue:debug"));
    // The note that goes with the asterisk of "*Device Language".
    others->addElement(std::make_shared<FormLabelElement>("*" + LocalizedStrings::Restart(), Value()));
    root->addSection(others);

    root->addSection(saveSection());
    root->addSection(buttonSection(LocalizedStrings::Defaults(), "onDefaults:"));
    // Read from the stored settings.
    if (Preferences().debug()) root->addSection(buttonSection(LocalizedStrings::EmailDebugInfo(), "onEmail:"));
    return root;
}

std::optional<bool> PreferencesDetailViewController::Save(const Value& values) {
    PreferencesPtr settings = preferences();
    if (!settings) return false;
    // Anything but a dictionary counts as an empty one; the numbers are then missing and the save
    // is refused below.
    const Dictionary& entered = values.isDictionary() ? values.asDictionary() : Dictionary();
    const std::optional<std::int64_t> tiles = wholeNumber(entered, "tiles", 0);
    const std::optional<std::int64_t> rows = wholeNumber(entered, "rows", 0);
    // Outside the ports a listener can take, it would quietly listen on the default instead.
    const std::optional<std::int64_t> port = wholeNumber(entered, "listenerPort", 1, highestPort);
    // All three numbers are settled before the first setter, so a refusal leaves no half-applied
    // settings. With 4 tiles, 5 rows and port 70000, only the port is nullopt, yet tiles and rows
    // are not stored either. Returning false keeps the form open, since onSave calls afterSave
    // only on true.
    if (!tiles || !rows || !port) {
        MessageHelper::ShowMessage(LocalizedStrings::InvalidData(), false);
        return false;
    }
    settings->setRows(Value(*rows));
    settings->setTiles(Value(*tiles));
    setFlag(entered, "sslvalidation", *settings, &Preferences::setSslvalidation);
    setFlag(entered, "statusbar", *settings, &Preferences::setStatusbar);
    settings->setlistenerPort(Value(*port));
    setFlag(entered, "autofitfont", *settings, &Preferences::setAutofitfont);
    // The three choices are passed on as they come, without a check against the lists the form
    // offers.
    settings->setImagetheme(itemOf(entered, "imagetheme"));
    settings->setBartheme(itemOf(entered, "bartheme"));
    settings->setBackground(itemOf(entered, "background"));
    setFlag(entered, "ioslanguage", *settings, &Preferences::setIoslanguage);
    setFlag(entered, "gradient", *settings, &Preferences::setGradient);
    setFlag(entered, "debug", *settings, &Preferences::setDebug);
    setFlag(entered, "disablebuttonborder", *settings, &Preferences::setDisablebuttonborder);

    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // This has to follow setIoslanguage, as it reads the new value back. Switched on, the app's
    // own language list is removed and the device's applies again; switched off, the list is
    // pinned to English alone.
    if (settings->ioslanguage()) defaults.removeObjectForKey(LocalizedStrings::kAppleLanguagesKey);
    else defaults.setObject(Value(Array{Value("en")}), LocalizedStrings::kAppleLanguagesKey);
    NSError failure;
    // The setters have already run by now, so this decides only whether the changes reached the
    // file. On failure the success message and the restyle are both skipped.
    if (!defaults.synchronize(&failure)) {
        // The form stays open with what was typed; the changes stay pending for a later save.
        MessageHelper::ShowMessage(saveFailureMessage(defaults.filePath(), failure), true);
        return false;
    }

    MessageHelper::ShowMessage(LocalizedStrings::PreferencesUpdated(), false);
    // Runs after the theme settings are stored, so that the reload picks up the new ones.
    Theme::reloadStyle();
    return true;
}

std::string PreferencesDetailViewController::saveFailureMessage(const std::string& path, const NSError& error) {
    // The arguments fill the two placeholders in order: the path first, then the reason.
    return LocalizedStrings::getMessageWithFormat("The settings could not be saved in the file “%@”. The system reported: %@.",
                                                  {Value(path), Value(reasonOf(error))});
}

void PreferencesDetailViewController::onDefaults(const Value&) {
    PreferencesPtr settings = preferences();
    if (!settings) return;
    // The reset happens on the object itself; loadData then binds it again, as the rows would
    // otherwise go on showing the old values.
    settings->resetPreferences();
    loadData(Value(settings));
}

void PreferencesDetailViewController::onEmail(const Value&) {
    // The log is left in place here, since the mail may still be cancelled; it is deleted only
    // once the composer reports it as sent.
    MailHelper::sendEmailToWithFile(supportAddress(), "Debug Info", DebugHelper::singleton().logFile(), self(), "text/plain");
}

void PreferencesDetailViewController::onHelp(const Value&) { StelvaneAppDelegate::openHelp(); }

void PreferencesDetailViewController::mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                                               MFMailComposeResult result,
                                                                               const std::optional<NSError>& error) {
    // A cancelled mail, a saved draft or a failed sending keeps the log for another try. The base
    // class is called in each case.
    if (result == MFMailComposeResult::Sent && !error) DebugHelper::singleton().deleteLogFile();
    QuickDetailViewController::mailComposeControllerDidFinishWithResult(controller, result, error);
}

CGSize PreferencesDetailViewController::popupContentSize() const {
    // In landscape the height is fixed, whatever rows the form has.
    if (!DeviceHelper::isPortrait()) return {600, 600};
    PreferencesPtr settings = preferences();
    // The adjustments add up: 830 normally, 880 while debugging adds its mail button, and 30 less
    // on iOS 7, where the gradient row is missing, giving 800 or 850.
    double height = 830;
    if (settings && settings->debug()) height += 50;
    if (DeviceHelper::isIOS7()) height -= 30;
    return {600, height};
}

void PreferencesDetailViewController::restyleScreen(UIViewController& controller) {
    // A screen whose view is not loaded has nothing drawn in the old look, and asking for its
    // parts could load the view too early.
    if (!controller.isViewLoaded()) return;
    if (auto* grid = dynamic_cast<MainCollectionViewController*>(&controller)) {
        grid->setBackGround();
        // A fresh row view of the same class builds its cells in the new colours.
        if (const RowViewContollerPtr& rows = grid->rowViewContoller()) {
            // The row view's class is looked up by name so that a new instance can replace the old
            // one. If the name is not registered, the grid is only refreshed and keeps its present
            // row view.
            const auto rowView = Class<RowViewContoller>::named(rows->className());
            if (rowView.isRegistered()) grid->changeRowViewController(rowView);
            else grid->refreshGrid();
        }
    }
    // Tested separately rather than as an alternative to the grid case, so a grid screen gets its
    // toolbars rebuilt as well.
    if (auto* screen = dynamic_cast<BaseViewController*>(&controller)) {
        if (const ToolBarPtr& toolbar = screen->toolBar()) toolbar->ShowToolBar(*screen);
        if (const ToolBarPtr& top = screen->toptoolBar()) top->showTopBar(*screen);
    }
}
