#pragma once

// One screen, described by data: the record a screen factory answers for a screen id. The
// screen's view controller makes the classes it names (data controller, row views, add and
// edit form), builds the toolbar from its button set and opens `childscreen` when a row is
// opened. Classes are named by name (Class<T>::named): the layers that define them register
// them at start-up.
//
// A record is built fresh by a factory at every navigation step and then left as built,
// except for `childScreens` (filled by the product tiles) and `title` (set by the file-browser
// launchers). An action that opens another child or through another segue says so in its own
// SegueRequest, never here. Empty strings and Nil classes stand for "not set". Main queue only.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BitManager.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"

class BaseDataController;
class RowViewContoller;
class DetailForm;
class ScreenData;
using ScreenDataPtr = std::shared_ptr<ScreenData>;

// The search button's id among a screen's buttons (buttonBits, topButtonBits).
inline constexpr std::uint32_t ScreenSearchButton = 7;

// The row view class of that name, as the screen factories fill records in.
inline Class<RowViewContoller> rowViewClass(const char* name) { return Class<RowViewContoller>::named(name); }

class ScreenData : public Object {
public:
    ScreenData() = default;
    ScreenData(const ScreenData&) = default;
    ScreenData(ScreenData&&) = default;
    ScreenData& operator=(ScreenData&&) = default;
    // Writes only the fields that differ: a record the module tables hand out again mostly
    // holds the values it is given already, and comparing short texts costs less than copying
    // them.
    ScreenData& operator=(const ScreenData& other);

    // The segue that follows `segue` on a module's chain: the same one.
    static std::string nextSegueFrom(const std::string& segue) { return segue; }

    // A new instance of a class the record names: nullptr for no class; for a name nobody
    // registered (or whose class makes no T) one "Error" alert naming it, and nullptr.
    template <class T>
    static std::shared_ptr<T> instantiate(const Class<T>& cls) {
        if (!cls) return nullptr;
        if (auto made = cls.create()) return made;
        reportMissingClass(cls.name());
        return nullptr;
    }
    // The data controller of `dataController`; a plain BaseDataController when the record
    // names none, or names one that cannot be made (after its alert): the screen stays, empty.
    std::shared_ptr<BaseDataController> createDataController() const;

    // Application id of the module the screen belongs to ("APP_MYSQL" ...).
    std::string application;
    // Shown in the navigation bar, and as the text of the screen's tile on menus.
    std::string title;
    // The screen opened when a row is opened; empty: rows open nothing.
    std::string childscreen;
    // The segue performed to open the child screen.
    std::string toSegue;
    Class<BaseDataController> dataController;
    Class<RowViewContoller> rowView;
    // What the expand/collapse button toggles to and from; Nil disables the toggle.
    Class<RowViewContoller> alternateRowView;
    // The rows are tiles of the screens in childScreens, built without a bridge call.
    bool contentismenu = false;
    // Every row carries the disclosure control that opens the child screen.
    bool disclosure = false;
    // The screen id the factory was asked for.
    std::string id;
    // The image of the screen's tile and of its rows' tiles.
    std::string image;
    // The tiles of a menu screen, in display order.
    std::vector<std::string> childScreens;
    // The add and edit form of the screen's rows; Nil: no form.
    Class<DetailForm> detailViewController;
    // The button ids of the bottom toolbar. Button 7 (search) also marks a paged
    // single-table screen.
    BitManagerPtr buttonBits;
    // The search bar shows its bookmark button.
    bool searchbarBookmark = false;
    // The button ids of an optional second toolbar at the top.
    BitManagerPtr topButtonBits;

protected:
    // `to` made equal to `from`, written only where they differ.
    static void assignChanged(std::string& to, const std::string& from) {
        if (!sameText(to, from)) to = from;
    }
    static void assignChanged(std::vector<std::string>& to, const std::vector<std::string>& from);
    static bool sameText(const std::string& a, const std::string& b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        if (n > 32) return std::char_traits<char>::compare(a.data(), b.data(), n) == 0;
        // A record's texts are short: compared in a few words, the last overlapping the
        // first, without a call.
        const char* p = a.data();
        const char* q = b.data();
        auto differ = [p, q](std::size_t at, auto width) {
            decltype(width) x, y;
            std::memcpy(&x, p + at, sizeof x);
            std::memcpy(&y, q + at, sizeof y);
            return std::uint64_t(x ^ y);
        };
        if (n >= 8) {
            std::uint64_t d = differ(0, std::uint64_t()) | differ(n - 8, std::uint64_t());
            if (n > 16) d |= differ(8, std::uint64_t()) | differ(n - 16, std::uint64_t());
            return d == 0;
        }
        if (n >= 4) return (differ(0, std::uint32_t()) | differ(n - 4, std::uint32_t())) == 0;
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }

private:
    static void reportMissingClass(const std::string& name);
};
