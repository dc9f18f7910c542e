/*
 * A row that shows a date and opens a child form with a date wheel, a time wheel or both. The
 * wheels are elements of this root's own section, found again by the keys "date" and "time". The
 * stored date is copied into them when they are built and whenever it is set; it comes back when
 * the child form disappears, where the day of one part and the time of the other are joined. A
 * missing date appears on the wheels as the present moment but stays missing until a date is set.
 */
#include "forms/FormDateTimeElement.h"

#include "forms/FormDateTimeInlineElement.h"
#include "forms/FormDialogController.h"
#include "forms/FormSection.h"
#include "forms/FormTableViewCell.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/ui/UITableViewCell.h"

namespace {

// These double as the modes handed to the wheels: a date-and-time element gets one wheel in mode 1
// and one in mode 0.
constexpr std::int64_t kTimeMode = 0, kDateMode = 1, kDateAndTimeMode = 2;

}  // namespace

FormDateTimeElement::FormDateTimeElement() {
    setGrouped(true);
    initializeRoot();
}

// Unlike the default constructor this does not call initializeRoot; the wheels come with setMode
// or setMinuteInterval.
FormDateTimeElement::FormDateTimeElement(std::string title, std::optional<Date> date) : dateValue_(date) {
    setGrouped(true);
    setTitle(std::move(title));
    updateElements();
}

const PropertyTable& FormDateTimeElement::classProperties() {
    using E = FormDateTimeElement;
    // Bound values go through the setters, so binding "mode" or "minuteInterval" rebuilds the
    // wheels, and "ticksValue" ends up in setDateValue.
    static const PropertyTable table =
        PropertyTable::declare<E>(FormRootElement::classProperties())
            .property("mode", &E::mode, &E::setMode)
            .property("minuteInterval", &E::minuteInterval, &E::setMinuteInterval)
            .property("dateValue", &E::dateValue, &E::setDateValue)
            .property("ticksValue", &E::ticksValue, &E::setTicksValue);
    return table;
}

void FormDateTimeElement::setMode(std::int64_t mode) {
    // Stored first, since initializeRoot reads it to choose the wheels. The old section has to go
    // before that, or its wheels would remain beside the new ones.
    mode_ = mode;
    removeAllSections();
    initializeRoot();
}

void FormDateTimeElement::setMinuteInterval(std::int64_t interval) {
    // Wheels copy the interval when they are made, so a new one takes effect by building them
    // again.
    minuteInterval_ = interval;
    setSections(std::nullopt);
    initializeRoot();
}

void FormDateTimeElement::setDateValue(std::optional<Date> date) {
    dateValue_ = date;
    updateElements();
}

// The ticks here are seconds since 1970, a point in time, not a length as in FormCountdownElement.
std::optional<double> FormDateTimeElement::ticksValue() const {
    if (!dateValue_) return std::nullopt;
    return dateValue_->secondsSince1970;
}

void FormDateTimeElement::setTicksValue(std::optional<double> ticks) {
    // An empty value is ignored and the date stays; setDateValue with an empty value does clear
    // it.
    if (ticks) setDateValue(Date{*ticks});
}

// Mode 0 gives a "time" row, mode 1 a "date" row and mode 2 both, with the date first. Another
// mode leaves the section without rows. The keys must match those in updateElements and
// takeDateFromChild.
void FormDateTimeElement::initializeRoot() {
    const Date shown = dateValue_.value_or(Clock::now());
    auto section = std::make_shared<FormSection>(mode_ == kDateAndTimeMode ? "\n\n" : "\n");
    auto addWheel = [&](const char* key, std::int64_t wheelMode) {
        auto wheel = FormDateTimeInlineElement::initWithKey(key);
        wheel->setDateValue(shown);
        wheel->setCenterLabel(true);
        wheel->setMode(wheelMode);
        wheel->setHiddenToolbar(true);
        wheel->setMinuteInterval(minuteInterval_);
        section->addElement(wheel);
    };
    // Closing the form reads the date part from "date": the modes that have one get a wheel
    // for it, or the date would come from nowhere.
    if (mode_ == kDateMode || mode_ == kDateAndTimeMode) addWheel("date", kDateMode);
    if (mode_ == kTimeMode || mode_ == kDateAndTimeMode) addWheel("time", kTimeMode);
    // Made inside a constructor the element is not shared yet: the section is linked back to
    // it when the form opens (selected).
    if (weak_from_this().lock()) {
        addSection(section);
    } else {
        std::vector<FormSectionPtr> list = sections();
        list.push_back(section);
        setSections(std::move(list));
    }
}

// A key without a wheel is skipped, so this works in each mode and before the wheels exist.
void FormDateTimeElement::updateElements() {
    const Date shown = dateValue_.value_or(Clock::now());
    for (const char* key : {"date", "time"})
        if (auto wheel = std::dynamic_pointer_cast<FormDateTimeInlineElement>(elementWithKey(key))) wheel->setDateValue(shown);
}

UITableViewCellPtr FormDateTimeElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    UITableViewCellPtr cell = FormRootElement::getCellForTableView(tableView, controller);
    // The section's title alignment measures label rows only, which would leave this title no
    // room: the date's own width decides instead.
    if (auto formCell = std::dynamic_pointer_cast<FormTableViewCell>(cell)) formCell->setLabelingPolicy(1);
    // The text is written even without a date, as an empty string, so a reused cell does not keep
    // the date of another row.
    if (UILabel* detail = cell->detailTextLabel())
        detail->setText(dateValue_ ? FormDateTimeInlineElement::dateFormatterForMode(mode_).stringFromDate(*dateValue_) : std::string());
    return cell;
}

void FormDateTimeElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath&) {
    if (!hasSections()) return;
    auto self = std::static_pointer_cast<FormDateTimeElement>(shared_from_this());
    for (const FormSectionPtr& section : sections()) section->setRootElement(self);
    // The steps after this need a FormDialogController. Another kind of controller just displays
    // the form, and no callback is set to bring the date back.
    auto* form = dynamic_cast<FormDialogController*>(&controller);
    if (!form) {
        controller.displayViewControllerForRoot(self);
        return;
    }
    FormDialogControllerPtr child = form->childControllerForRoot(self);
    (void)child->view();
    // Asked for after the child's view has been loaded, because the pointer may be null and the
    // steps on the table are then skipped.
    FormDialogTableView* table = child->formDialogTableView().get();
    if (table) table->setScrollEnabled(false);
    form->displayViewController(child, presentationMode());
    // The child stores the callback, so a strong pointer to the child inside it would keep the
    // child alive for good. The element is held weakly too, and the date is dropped if either is
    // gone by then.
    std::weak_ptr<FormDateTimeElement> weakSelf = self;
    std::weak_ptr<FormDialogController> weakChild = child;
    child->setWillDisappearCallback([weakSelf, weakChild] {
        auto element = weakSelf.lock();
        auto shown = weakChild.lock();
        if (element && shown) element->takeDateFromChild(*shown);
    });
    // The row counts are checked because a mode outside 0 to 2 gives a section without rows.
    if (table && table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0)
        table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), false, UITableViewScrollPosition::None);
}

// With 5 March 14:20 on the date wheel and 1 January 09:30 on the time wheel, the result is 5
// March 09:30.
void FormDateTimeElement::takeDateFromChild(FormDialogController& child) {
    Value fetched{Dictionary()};
    if (const FormRootElementPtr& root = child.root())
        if (FormSectionPtr first = root->getSectionForIndex(0)) first->fetchValueIntoObject(fetched);
    const Date now = Clock::now();
    // Stands in for a wheel that delivered no date, so that part of the stored value is kept.
    const Date current = dateValue_.value_or(now);
    auto entry = [&](const char* key) {
        const Value value = ::valueForKey(fetched, key);
        return value.isDate() ? value.asDate() : current;
    };
    Date datePart, timePart;
    switch (mode_) {
    case kDateAndTimeMode: datePart = entry("date"), timePart = entry("time"); break;
    // With a date wheel alone the time of day is taken from the present moment, not from the
    // stored date.
    case kDateMode: datePart = entry("date"), timePart = now; break;
    // With a time wheel alone the day becomes today, whatever day was stored before.
    case kTimeMode: datePart = now, timePart = entry("time"); break;
    default:
        // Nothing to compose from: the date stays as it was.
        logLine("This control was not created to handle this time of UIDatePickerMode");
        return;
    }
    // One calendar both splits and joins the parts, so the hours mean the same going in and coming
    // out.
    const NSCalendar calendar = NSCalendar::currentCalendar();
    NSDateComponents composed = calendar.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, datePart);
    const NSDateComponents time = calendar.components(NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond, timePart);
    composed.hour = time.hour;
    composed.minute = time.minute;
    composed.second = time.second;
    // If the parts form no date the stored one stays. Otherwise setDateValue also moves the wheels
    // to the joined value.
    if (std::optional<Date> date = calendar.dateFromComponents(composed)) setDateValue(*date);
}

void FormDateTimeElement::fetchValueIntoObject(Value& data) {
    // Without a key there is nowhere to put the value. An element with a key but no date still
    // passes on an empty value rather than skipping the key.
    if (key().empty()) return;
    ::setValueForKey(data, key(), dateValue_ ? Value(*dateValue_) : Value());
}
