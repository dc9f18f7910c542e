/*
 * Copies one screen record over another and makes the data controller a record names. Texts and
 * lists go through assignChanged, which leaves equal contents alone, while flags, classes and
 * button sets are simply assigned.
 */
#include "screens/ScreenData.h"

#include "foundation/MessageHelper.h"
#include "screens/BaseDataController.h"

// Every field: one added to the class must be added here too, or a record handed out again
// would keep the value of an earlier one.
#if defined(__GLIBCXX__) && __SIZEOF_POINTER__ == 8
static_assert(sizeof(ScreenData) == 352, "a field was added to ScreenData: copy it in operator=");
#endif

// Assigning a record to itself is harmless, since each field is then written with its own value or
// not at all.
ScreenData& ScreenData::operator=(const ScreenData& other) {
    assignChanged(application, other.application);
    assignChanged(title, other.title);
    assignChanged(childscreen, other.childscreen);
    assignChanged(toSegue, other.toSegue);
    dataController = other.dataController;
    rowView = other.rowView;
    alternateRowView = other.alternateRowView;
    contentismenu = other.contentismenu;
    disclosure = other.disclosure;
    assignChanged(id, other.id);
    assignChanged(image, other.image);
    assignChanged(childScreens, other.childScreens);
    detailViewController = other.detailViewController;
    buttonBits = other.buttonBits;
    searchbarBookmark = other.searchbarBookmark;
    topButtonBits = other.topButtonBits;
    return *this;
}

// Lists of different length are copied whole. At equal length only differing entries are written:
// {"A","B"} over {"A","C"} rewrites just the second.
void ScreenData::assignChanged(std::vector<std::string>& to, const std::vector<std::string>& from) {
    if (to.size() != from.size()) {
        to = from;
        return;
    }
    for (std::size_t i = 0; i < to.size(); ++i) assignChanged(to[i], from[i]);
}

// Never answers nullptr: instantiate gives nullptr both for no class and for a failed one, and
// either falls through to the plain controller.
std::shared_ptr<BaseDataController> ScreenData::createDataController() const {
    if (auto made = instantiate(dataController)) return made;
    return std::make_shared<BaseDataController>();
}

void ScreenData::reportMissingClass(const std::string& name) {
    MessageHelper::ShowMessage("Class not found: " + name, true);
}
