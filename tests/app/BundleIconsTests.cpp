// Every icon a screen asks for is in the bundle at both scales, through the lookups the
// screens use: the table of icons, and whatever the registries answer at start-up (screen
// records, toolbars, tiles), so records that modules register later are checked too.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ApplicationEntry.h"
#include "foundation/UIImage+Themed.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "screens/Parent.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"
#include "screens/ToolBar.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

struct Icon {
    std::string name;
    std::string glyph;
    bool themed = false;
    double points = 0;
};

std::vector<Icon> readIconTable() {
    std::ifstream in(sourceDirectory().string() + "/resources/images/icons.tsv");
    std::vector<Icon> icons;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            EXPECT_EQ(line, "name\tglyph\tlookup\tpoints");
            header = false;
            continue;
        }
        std::istringstream fields(line);
        Icon icon;
        std::string lookup, points;
        std::getline(fields, icon.name, '\t');
        std::getline(fields, icon.glyph, '\t');
        std::getline(fields, lookup, '\t');
        std::getline(fields, points, '\t');
        EXPECT_TRUE(lookup == "themed" || lookup == "plain") << line;
        icon.themed = lookup == "themed";
        icon.points = std::stod(points);
        icons.push_back(icon);
    }
    return icons;
}

// The Red theme's image colour.
const UIColor kRed = UIColor::colorWithRed(220 / 255.0, 39 / 255.0, 22 / 255.0, 1);

// Pixels a person would call black: visible and dark in every channel.
int blackPixels(const Bitmap& bitmap) {
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const RGBA8 p = bitmap.pixel(x, y);
            count += p.a >= 16 && p.r < 48 && p.g < 48 && p.b < 48;
        }
    return count;
}

// Runs the body once per screen scale, with a fresh named-image cache.
class BundleIconsTest : public testing::Test {
protected:
    void SetUp() override { savedProfile_ = UIDevice::currentDevice().profile(); }
    void TearDown() override {
        UIDevice::currentDevice().setProfile(savedProfile_);
        UIImage::clearCache();
    }
    void useScale(double scale) {
        DeviceProfile profile = savedProfile_;
        profile.scale = scale;
        UIDevice::currentDevice().setProfile(profile);
        UIImage::clearCache();
    }

    // The picture a name resolves to as its lookup finds it: the plain file, or the black
    // master a themed lookup tints.
    static UIImagePtr fileOf(const std::string& name, bool themed) {
        return UIImage::imageNamed(themed ? name + "Black" : name);
    }

private:
    DeviceProfile savedProfile_;
};

TEST_F(BundleIconsTest, EveryNameOfTheTableResolvesAtBothScales) {
    const std::vector<Icon> icons = readIconTable();
    ASSERT_GT(icons.size(), 100u);
    // The process's list: what an earlier test asked for on purpose stays in it.
    const std::vector<std::string> missedBefore = UIImage::missingImageNames();
    std::set<std::string> names;
    for (const Icon& icon : icons) EXPECT_TRUE(names.insert(icon.name).second) << icon.name << " twice";

    for (double scale : {1.0, 2.0}) {
        useScale(scale);
        for (const Icon& icon : icons) {
            SCOPED_TRACE(icon.name + " at scale " + std::to_string(int(scale)));
            const UIImagePtr file = fileOf(icon.name, icon.themed);
            ASSERT_FALSE(file->isPlaceholder());
            EXPECT_EQ(file->scale(), scale);
            EXPECT_EQ(file->size().width, icon.points);
            EXPECT_EQ(file->size().height, icon.points);
            if (icon.themed) {
                // A plain file of the same name would be shown untinted instead of the master.
                EXPECT_FALSE(bundleHasImageNamed(icon.name));
                const UIImagePtr tinted = themedimageNamed1(icon.name, kRed);
                ASSERT_TRUE(tinted);
                EXPECT_EQ(tinted->scale(), scale);
                EXPECT_EQ(blackPixels(file->bitmap()) > 0, true) << "the master is black";
                EXPECT_EQ(blackPixels(tinted->bitmap()), 0) << "the tint leaves no black";
            } else {
                const UIImagePtr masked = maskImage(icon.name, kRed);
                ASSERT_TRUE(masked);
                EXPECT_EQ(blackPixels(masked->bitmap()), 0);
            }
        }
    }
    EXPECT_EQ(UIImage::missingImageNames(), missedBefore);
}

// Every record id the module tables hold, with its application, from the transcriptions the
// table tests compare the factories with: records no tile or child screen leads to (those an
// action opens by id) are asked for too.
std::vector<std::pair<std::string, std::string>> moduleRecordIds() {
    std::vector<std::pair<std::string, std::string>> ids;
    const std::string folder = sourceDirectory().string() + "/tests/fixtures/screens/";
    auto read = [&](const std::string& file) {
        std::ifstream in(folder + file);
        std::stringstream text;
        text << in.rdbuf();
        const Value parsed = Value::fromJSON(text.str());
        EXPECT_TRUE(parsed.isDictionary()) << file;
        return parsed;
    };
    const Value databases = read("module-screens.json");
    for (const Value& module : databases["modules"].asArray())
        for (const Value& record : module["screens"].asArray())
            ids.emplace_back(module["application"].asString(), record["id"].asString());
    for (const char* file : {"windows-tfs-screens.json", "visualstudio-access-screens.json"}) {
        const Value modules = read(file);
        for (const auto& [application, records] : modules.asDictionary())
            for (const Value& record : records.asArray()) ids.emplace_back(application, record["id"].asString());
    }
    return ids;
}

// The screen records the registry answers, walked from its own ids and every module record
// through every record's child screen and tiles, each asked for with a parent node on the
// screen it is opened from, so module factories answer their own records.
std::map<std::string, ScreenDataPtr> walkRegistry(QuorAppDelegate& delegate) {
    // Keyed by the opener's application and the id: the query screens live in every module.
    std::map<std::string, ScreenDataPtr> seen;
    std::vector<std::pair<std::string, ParentPtr>> pending;
    std::vector<ScreenDataPtr> openers;  // parent nodes do not own their screens
    std::vector<ParentPtr> nodes;        // nor the links of their chain
    for (const auto& [application, id] : moduleRecordIds()) {
        // Opened from a screen of the module: the registry hands the id to its factory.
        auto opener = std::make_shared<ScreenData>();
        opener->application = application;
        openers.push_back(opener);
        auto node = std::make_shared<Parent>();
        node->setScreen(opener);
        nodes.push_back(node);
        pending.emplace_back(id, node);
    }
    for (const char* id : {SCREEN_BRIDGE, SCREEN_HOME, SCREEN_MYSQL_SERVER, SCREEN_SQLSERVER, SCREEN_ORACLE_SERVER,
                           SCREEN_POSTGRESQL_SERVER, SCREEN_DB2_SERVER, SCREEN_WINOWS_SERVER, SCREEN_TFS_SERVER,
                           SCREEN_VISUALSTUDIO_SERVER, SCREEN_ACCESS_SERVER, SCREEN_INQUERY_GENERAL, SCREEN_SORT_GENERA,
                           SCREEN_QUERY_RESULT, SCREEN_FILE_BROWSER, SCREEN_LIST_SELECT, SCREEN_LIST_IMAGE_SELECTOR,
                           SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID})
        pending.emplace_back(id, nullptr);
    while (!pending.empty()) {
        auto [id, parent] = pending.back();
        pending.pop_back();
        ScreenDataPtr opener = parent ? parent->screen() : nullptr;
        const std::string key = (opener ? opener->application + "/" : std::string("/")) + id;
        if (id.empty() || seen.count(key)) continue;
        ScreenDataPtr screen = delegate.GetScreen(id, parent);
        if (!screen) continue;
        seen[key] = screen;
        auto node = std::make_shared<Parent>();
        node->setScreen(screen);
        node->setParent(parent);
        nodes.push_back(node);
        pending.emplace_back(screen->childscreen, node);
        for (const std::string& child : screen->childScreens) pending.emplace_back(child, node);
    }
    return seen;
}

std::vector<std::uint32_t> idsOf(const BitManagerPtr& bits) {
    std::vector<std::uint32_t> ids;
    if (bits)
        for (std::uint32_t id = 0; id < bits->capacity(); ++id)
            if (bits->getBit(id)) ids.push_back(id);
    return ids;
}

TEST_F(BundleIconsTest, EveryRegisteredRecordToolbarAndTileHasItsIcon) {
    TemporaryDirectory home;
    setenv("STELVANE_HOME", home.string().c_str(), 1);
    auto delegate = ApplicationEntry::makeDelegate();
    const auto screens = walkRegistry(*delegate);
    ASSERT_TRUE(screens.count(std::string("/") + SCREEN_BRIDGE));
    ASSERT_TRUE(screens.count(std::string("/") + SCREEN_HOME));
    // Every module's records are in: more than the transcriptions hold, with the roots.
    EXPECT_GT(screens.size(), moduleRecordIds().size());

    // name -> the screens or buttons that use it, for the message.
    std::map<std::string, std::string> themed, plain;
    for (const auto& [id, screen] : screens) {
        if (!screen->image.empty()) themed[screen->image] += id + " ";
        for (const auto* bits : {&screen->buttonBits, &screen->topButtonBits})
            for (std::uint32_t button : idsOf(*bits)) {
                if (button == 0) continue;  // bit 0 shows nothing
                const ToolBar::Button* found = ToolBar::button(button);
                ASSERT_TRUE(found) << id << " shows button " << button << ", which no button has";
                plain[found->image] += id + " ";
            }
    }
    for (const ToolBar::Button& button : ToolBar::buttons()) plain[button.image] += "toolbar ";
    EXPECT_EQ(ToolBar::buttons().size(), 43u);

    // Each is a row of the table with the lookup its users make, so the table's checks (the
    // size, the tint) hold for it too.
    std::map<std::string, bool> table;
    for (const Icon& icon : readIconTable()) table[icon.name] = icon.themed;
    for (const auto& [names, isThemed] : {std::pair{&themed, true}, std::pair{&plain, false}})
        for (const auto& [name, users] : *names) {
            const auto row = table.find(name);
            EXPECT_TRUE(row != table.end() && row->second == isThemed)
                << "\"" << name << "\" of " << users << "is not in icons.tsv as " << (isThemed ? "themed" : "plain");
        }

    for (double scale : {1.0, 2.0}) {
        useScale(scale);
        for (const auto& [name, users] : themed) {
            const UIImagePtr master = fileOf(name, true);
            EXPECT_FALSE(master->isPlaceholder()) << "themed \"" << name << "\" of " << users;
            EXPECT_EQ(master->scale(), scale) << name;
        }
        for (const auto& [name, users] : plain) {
            const UIImagePtr file = fileOf(name, false);
            EXPECT_FALSE(file->isPlaceholder()) << "\"" << name << "\" of " << users;
            EXPECT_EQ(file->scale(), scale) << name;
        }
    }
}

TEST_F(BundleIconsTest, NamesTheBundleLacksAreListedOnce) {
    // A bundle of its own, with only the stand-in master.
    TemporaryDirectory bundle;
    std::filesystem::create_directories(bundle.path() / "images");
    const std::string shipped = NSBundle::mainBundle().resourcePath();
    std::filesystem::copy_file(shipped + "/images/unknownBlack.png", bundle.path() / "images" / "unknownBlack.png");
    NSBundle::mainBundle().setResourcePath(bundle.string());
    UIImage::clearCache();

    EXPECT_TRUE(UIImage::imageNamed("nosuchplain")->isPlaceholder());
    EXPECT_TRUE(UIImage::imageNamed("nosuchplain")->isPlaceholder());
    EXPECT_TRUE(themedimageNamed1("nosuchthemed", kRed));  // tinted stand-in, still drawn
    EXPECT_FALSE(maskImage("nosuchmasked", kRed));
    EXPECT_TRUE(themedimageNamed1("unknown", kRed));       // the stand-in's own name is no miss
    NSBundle::mainBundle().setResourcePath(shipped);

    EXPECT_EQ(UIImage::missingImageNames(), (std::vector<std::string>{"nosuchmasked", "nosuchplain", "nosuchthemed"}));
}

}  // namespace
