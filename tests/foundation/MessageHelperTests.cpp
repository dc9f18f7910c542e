// Messages reach the presenter with their titles; error objects become STVException; the
// checks forms run before saving show at most one message.

#include "foundation/MessageHelper.h"
#include "foundation/Numbers.h"
#include "foundation/ShownText.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "tests/foundation/StoreHome.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// Test bodies read alerts() as the list of alerts the default presenter has been given; a test
// that counts them per case clears the recorder before that case.
class MessageHelperTest : public StoreHome {};

// Stores a copy of each alert, as the reference passed to present() need not outlive the call and
// the test looks at the alerts afterwards.
class CollectingPresenter : public MessagePresenter {
public:
    void present(const MessageAlert& alert) override { alerts.push_back(alert); }
    std::vector<MessageAlert> alerts;
};

// Rows of a filter form: the base declares the column, the subclass the order; "uid" is
// never checked.
class FilterRow : public Object {
public:
    static const PropertyTable& classProperties() {
        // The static table is built on the first call and then shared. It is declared on top of
        // the superclass's table, which is what lets a check go on from a class to its base.
        static const PropertyTable table = PropertyTable::declare<FilterRow>(Object::classProperties())
                                               .property("uid", &FilterRow::uid)
                                               .property("Column", &FilterRow::Column);
        return table;
    }
    // The virtual answers for the object's real class, while the static classProperties() names
    // one fixed class; the object check below is given the static one to choose where it starts.
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> uid;
    std::optional<std::string> Column;
};

class SortRow : public FilterRow {
public:
    static const PropertyTable& classProperties() {
        // Order is declared with its type text because its C++ type, Value, can hold text and
        // other kinds as well as numbers.
        static const PropertyTable table = PropertyTable::declare<SortRow>(FilterRow::classProperties())
                                               .property("Order", &SortRow::Order, {.type = "T@\"NSNumber\""});
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }

    // A Value rather than an integer, so that the field can also be empty, which the check tells
    // apart from a number.
    Value Order;
};

TEST_F(MessageHelperTest, AlertsAreTitledByKindAndClosedWithOK) {
    MessageHelper::ShowMessage("Disk full", true);
    MessageHelper::ShowMessage("Saved", false);
    MessageHelper::ShowError(std::nullopt);
    MessageHelper::ShowError(NSError::withDescription("NSURLErrorDomain", -1004, "Could not connect to the server."));
    // Four calls, three alerts: ShowError without an error shows nothing, so the NSError is at
    // index 2. The list is a copy and stays at three whatever is shown later.
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "Disk full");
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_EQ(shown[1].title, "Information");
    EXPECT_FALSE(shown[1].isError);
    // An error shows its domain, code and user info, as the platform prints an error.
    EXPECT_EQ(shown[2].message,
              "Error Domain=NSURLErrorDomain Code=-1004 \"Could not connect to the server.\" "
              "UserInfo={NSLocalizedDescription=Could not connect to the server.}");

    // Another presenter takes over; nullptr gives the alerts back to the default.
    auto presenter = std::make_shared<CollectingPresenter>();
    // The presenter is set on the class, not on an object of this test, so it has to be given back
    // before the test ends or later alerts would still go to it.
    MessageHelper::setPresenter(presenter);
    MessageHelper::ShowMessage("elsewhere", false);
    MessageHelper::setPresenter(nullptr);
    // One alert here and still three with the default: a message goes to the presenter in place at
    // the time, not to both.
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(alerts().size(), 3u);
}

// Work on a pool thread that fails says so through here: the alert is presented, and
// recorded, on the main queue that owns them.
TEST_F(MessageHelperTest, AMessageFromAnotherThreadIsPresentedOnTheMainThread) {
    class ThreadNotingPresenter : public MessagePresenter {
    public:
        void present(const MessageAlert& alert) override {
            // The thread is asked for inside present(), since only there is the current thread the
            // one that presents.
            heard.push_back(alert.message + (DispatchQueue::isMainThread() ? " on main" : " elsewhere"));
        }
        std::vector<std::string> heard;
    };
    auto presenter = std::make_shared<ThreadNotingPresenter>();
    MessageHelper::setPresenter(presenter);
    // Both calls stand in one block so that they are made one after the other and the expected
    // order in heard is fixed.
    DispatchQueue::global()->async([] {
        MessageHelper::ShowMessage("from the pool", true);
        MessageHelper::ShowException(NSException("NSGenericException", "the pool broke"));
    });
    // async returns before the block has run, so a check right after it could find the list empty;
    // the wait ends when both entries are there.
    ASSERT_TRUE(runUntil([&] { return presenter->heard.size() == 2; }));
    // The default comes back only after both alerts have arrived; put back sooner, a late one
    // would miss the list.
    MessageHelper::setPresenter(nullptr);
    EXPECT_EQ(presenter->heard, (std::vector<std::string>{"from the pool on main", "the pool broke on main"}));
}

TEST_F(MessageHelperTest, SeveralMessagesAndExceptionsBecomeOneAlertEach) {
    // The texts are joined by CR LF, with none after the last. The missing exception that follows
    // adds no alert, which is why two are expected from three calls.
    MessageHelper::ShowMultipleMessage({"Name is missing.", "Port is not a number."}, true);
    MessageHelper::ShowException(std::nullopt);
    MessageHelper::ShowException(NSException("NSRangeException", "Index 4 beyond bounds"));
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, "Name is missing.\r\nPort is not a number.");
    EXPECT_EQ(shown[1].title, "Error");
    EXPECT_EQ(shown[1].message, "Index 4 beyond bounds");
}

// A message from outside may run to megabytes: the alert shows its first thousand characters,
// never part of one, and "…" after them.
TEST_F(MessageHelperTest, AnOverlongMessageShowsItsFirstThousandCharacters) {
    // The texts are built from shownTextLimit itself, so input and expectation move together if
    // the limit changes.
    const std::string thousand(shownTextLimit, 'x');
    std::string accents;
    // Appended in a loop because the filling constructor of std::string repeats a single char, and
    // "é" takes two bytes in UTF-8.
    for (std::size_t i = 0; i < shownTextLimit; ++i) accents += "é";
    // The limit counts characters, not bytes: a thousand "é" are 2000 bytes and stay whole. The
    // "…" comes on top of the limit, so a text of 1001 characters is shown as its first 1000 plus
    // one more. In the mixed case 999 "x" and three "é" make 1002 characters, of which the 999 and
    // one "é" are kept.
    const struct {
        const char* name;
        std::string message;
        std::string shown;
    } cases[] = {
        {"a thousand characters", thousand, thousand},
        {"one more", thousand + "y", thousand + "…"},
        {"2 MB", std::string(2 << 20, 'x'), thousand + "…"},
        // 999 one-byte characters, then two-byte ones: the cut falls after the first of these.
        {"characters of two bytes", std::string(shownTextLimit - 1, 'x') + "ééé", std::string(shownTextLimit - 1, 'x') + "é…"},
        {"a thousand characters of two bytes", accents, accents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one and index 0 below speak of this case's
        // message.
        MessageHelper::recorder().clear();
        MessageHelper::ShowMessage(c.message, true);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.shown);
    }
}

TEST_F(MessageHelperTest, ErrorObjectsBecomeSTVException) {
    EXPECT_NO_THROW(MessageHelper::throwIfError(std::nullopt));
    try {
        MessageHelper::throwIfError(NSError::withDescription("StelvaneDomain", 1, "The store is gone"));
        // FAIL() records the failure and returns from the test; it throws nothing, so the handler
        // below is not entered by it.
        FAIL() << "no exception";
    } catch (const NSException& e) {
        // The exception's name is fixed and its reason is the error's description. Domain, code
        // and the description entry of the user info are not carried over in its userInfo.
        EXPECT_EQ(e.name(), "STVException");
        EXPECT_EQ(e.reason(), "The store is gone");
        EXPECT_TRUE(e.userInfo().empty());
    }
}

TEST_F(MessageHelperTest, DictionaryAndStringChecksShowOneMessageForAllFailures) {
    struct Case {
        const char* name;
        Dictionary values;
        bool valid;
    };
    // An entry fails when it holds an empty string under a key other than "uid". A number is
    // passed over even when it is zero, and a dictionary with nothing to examine is valid.
    const Case cases[] = {
        {"empty dictionary", {}, true},
        {"only uid empty", {{"uid", Value("")}, {"Column", Value("Name")}}, true},
        {"number zero is not examined", {{"Order", Value(0)}}, true},
        {"one empty string", {{"Column", Value("Name")}, {"Value", Value("")}}, false},
        {"two empty strings", {{"Column", Value("")}, {"Value", Value("")}}, false},
    };
    for (const Case& c : cases) {
        MessageHelper::recorder().clear();
        EXPECT_EQ(MessageHelper::ValidateTextStringInDict(c.values), c.valid) << c.name;
        const auto shown = alerts();
        // Two empty strings must still give one alert, not one per field. ASSERT stops here on a
        // wrong count, before shown[0] is read.
        ASSERT_EQ(shown.size(), c.valid ? 0u : 1u) << c.name;
        if (!c.valid) {
            EXPECT_EQ(shown[0].message, "Please enter valid data.") << c.name;
        }
    }

    MessageHelper::recorder().clear();
    EXPECT_TRUE(MessageHelper::ValidateTextString({}));
    EXPECT_TRUE(MessageHelper::ValidateTextString({"localhost", "8080"}));
    EXPECT_FALSE(MessageHelper::ValidateTextString({"", "8080", ""}));
    // Counts over the three calls above: the two valid lists add nothing, and the last adds a
    // single alert for its two empty strings.
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(MessageHelperTest, ObjectCheckWalksUpTheClassesAndNeverShowsAMessage) {
    SortRow row;
    row.Column = "Name";
    row.Order = Value(1);
    EXPECT_TRUE(MessageHelper::ValidateTextStringInObject(row, SortRow::classProperties())) << "uid is never examined";

    // Column still holds "Name", so the empty Order alone makes the check fail.
    row.Order = Value();
    EXPECT_FALSE(MessageHelper::ValidateTextStringInObject(row, SortRow::classProperties())) << "empty number";
    // Asked about the base class only, the subclass's own property is not examined.
    EXPECT_TRUE(MessageHelper::ValidateTextStringInObject(row, FilterRow::classProperties()));

    // Order gets a number again, so that a failure from here on can only come from Column, which
    // the check reaches by going up from SortRow to FilterRow.
    row.Order = Value(0);
    row.Column = "";
    EXPECT_FALSE(MessageHelper::ValidateTextStringInObject(row, SortRow::classProperties())) << "empty base string";
    // No value at all is a different state from the empty string before it; both are refused.
    row.Column.reset();
    EXPECT_FALSE(MessageHelper::ValidateTextStringInObject(row, SortRow::classProperties())) << "missing base string";
    // Three checks failed above and none showed an alert. Unlike the dictionary and string checks,
    // this one leaves telling the user to its caller.
    EXPECT_TRUE(alerts().empty());
}

TEST(Numbers, IntegersBecomeNumbersInOrder) {
    // A negative number, zero and the largest 32-bit integer, so that a lost sign or a narrower
    // type would show.
    const std::int32_t widths[] = {120, -1, 0, 2147483647};
    const Value numbers = Numbers::createNSNumberArray(widths, 4);
    ASSERT_TRUE(numbers.isArray());
    ASSERT_EQ(numbers.count(), 4u);
    EXPECT_EQ(numbers.asArray()[1].intValue(), -1);
    EXPECT_EQ(numbers.asArray()[3].intValue(), 2147483647);
    // The count passed in decides how many elements are read, not the length of the array behind
    // the pointer.
    EXPECT_EQ(Numbers::createNSNumberArray(widths, 2).count(), 2u);
    EXPECT_EQ(Numbers::createNSNumberArray(widths, 0).count(), 0u);
    // A null pointer gives an empty array even with a count of 3; the count is not trusted on its
    // own.
    EXPECT_EQ(Numbers::createNSNumberArray(nullptr, 3).count(), 0u);
}

}  // namespace
