// The user's settings over the user defaults: defaults per device, the two special getters,
// persistence and reset.

#include <filesystem>

#include "foundation/Preferences.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Writes settings through a Preferences object and reads them back through its getters, through
// NSUserDefaults and after a simulated restart. A setting has two layers: the defaults that
// registerDefaults() supplies, which answer while nothing is stored, and the values that the
// setters store, which win over them. Tests that use a Preferences object therefore register the
// defaults first. The tile and row defaults also depend on a screen source shared by the whole
// process, so the fixture clears it after each test. The restart helper drops the shared defaults
// object, so a stored value has to be synchronized beforehand if it is to be found again.
class PreferencesTest : public StoreHome {
protected:
    void TearDown() override {
        // The source is static and would outlive the test. Left set to the phone, it would turn
        // the 31 tiles that the other tests expect into 22.
        Preferences::setScreenSource(nullptr);
        StoreHome::TearDown();
    }
    // A new process: the file read again and the defaults registered anew.
    void restart() {
        // The reset has to come first: registering before it would put the defaults on the object
        // that is about to be dropped.
        NSUserDefaults::resetStandardUserDefaults();
        Preferences::registerDefaults();
    }
};

TEST_F(PreferencesTest, TilesAndRowsFollowTheDeviceAndOrientation) {
    struct Case {
        int idiom;
        int orientation;
        std::int64_t tiles;
        std::int64_t rows;
    };
    // On the iPad, orientations 1 and 2 share one result and 3 and 4 another. Turning the phone
    // from 1 to 3 takes it from 22 by 22 to 12 by 12.
    const Case cases[] = {
        {Preferences::padIdiom, 1, 31, 34},   {Preferences::padIdiom, 2, 31, 34},   {Preferences::padIdiom, 3, 23, 25},
        {Preferences::padIdiom, 4, 23, 25},   {Preferences::phoneIdiom, 1, 22, 22}, {Preferences::phoneIdiom, 3, 12, 12},
    };
    for (const auto& c : cases) {
        const auto screen = Preferences::standardScreen(c.idiom, c.orientation);
        EXPECT_EQ(Preferences::defaultTiles(screen), c.tiles) << c.idiom << "/" << c.orientation;
        EXPECT_EQ(Preferences::defaultRows(screen), c.rows) << c.idiom << "/" << c.orientation;
    }
    // Any screen the interface reports: an 812-point phone, a 1366-point iPad Pro.
    EXPECT_EQ(Preferences::defaultTiles({Preferences::phoneIdiom, 812}), 27);
    // A screen is given here directly as an idiom and a size, so the defaults are not limited to
    // the screens standardScreen() returns.
    EXPECT_EQ(Preferences::defaultTiles({Preferences::padIdiom, 1366}), 42);

    // defaultValues() consults the screen source at each call: the same key answers 31 before the
    // source is set and 22 after it, with no registration in between.
    EXPECT_EQ(Preferences::defaultValues().get("tiles"), Value(31));  // the iPad until told otherwise
    Preferences::setScreenSource([] { return Preferences::standardScreen(Preferences::phoneIdiom, 1); });
    EXPECT_EQ(Preferences::defaultValues().get("tiles"), Value(22));
    EXPECT_EQ(Preferences::defaultValues().get("rows"), Value(22));
}

TEST_F(PreferencesTest, FreshInstallationReadsEveryDefaultAndWritesNothing) {
    Preferences::registerDefaults();
    Preferences preferences;
    EXPECT_EQ(preferences.tiles(), Value(31));
    EXPECT_EQ(preferences.rows(), Value(34));
    EXPECT_TRUE(preferences.sslvalidation());
    EXPECT_FALSE(preferences.statusbar());
    EXPECT_TRUE(preferences.firstlaunch());
    EXPECT_EQ(preferences.listenerPort(), Value(12345));
    EXPECT_TRUE(preferences.autofitfont());
    EXPECT_EQ(preferences.imagetheme(), Value("Blue"));
    EXPECT_EQ(preferences.bartheme(), Value("Blue"));
    EXPECT_TRUE(preferences.ioslanguage());
    EXPECT_EQ(preferences.background(), Value("TinyGrid"));
    EXPECT_FALSE(preferences.gradient());
    EXPECT_FALSE(preferences.debug());
    EXPECT_TRUE(preferences.disablebuttonborder());
    EXPECT_EQ(preferences.tilestheme(), Value("Grey"));
    // The fifteen getters read above match this count, so a new default needs both a new
    // expectation and a new number here.
    EXPECT_EQ(Preferences::defaultValues().size(), 15u);
    // Synchronizing first gives the defaults a chance to be written. That no file exists
    // afterwards shows that registered values do not count as stored changes.
    NSUserDefaults::standardUserDefaults().synchronize();
    EXPECT_FALSE(std::filesystem::exists(NSUserDefaults::standardUserDefaults().filePath()));
}

TEST_F(PreferencesTest, BarThemeDefaultFollowsImageThemeAndBorderFlagStaysOn) {
    Preferences::registerDefaults();
    Preferences preferences;
    preferences.setImagetheme(Value("Teal"));
    // "Default" is a stored word with a special reading: the bar getter answers the image theme in
    // its place, here "Teal". Another name, such as "White" below, comes back unchanged.
    preferences.setBartheme(Value("Default"));
    EXPECT_EQ(preferences.bartheme(), Value("Teal"));
    preferences.setBartheme(Value("White"));
    EXPECT_EQ(preferences.bartheme(), Value("White"));
    preferences.setDisablebuttonborder(false);
    // The getter answers true although false was just stored. The raw read on the next line shows
    // that the setter did keep the false.
    EXPECT_TRUE(preferences.disablebuttonborder());
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("disablebuttonborder"), Value(false));
}

TEST_F(PreferencesTest, ValuesSurviveARestartThroughSynchronize) {
    Preferences::registerDefaults();
    Preferences preferences;
    preferences.setListenerPort(Value(8080));
    EXPECT_EQ(preferences.listenerPort(), Value(8080));
    // Zero is a real value and must not be taken for a missing one, which would bring back the
    // default of 34 rows.
    preferences.setRows(Value(0));
    preferences.setGradient(true);
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults().synchronize());
    restart();
    // The object made before the restart is used again, so it has to find its values through the
    // new shared defaults.
    EXPECT_EQ(preferences.listenerPort(), Value(8080));
    EXPECT_EQ(preferences.rows(), Value(0));
    EXPECT_TRUE(preferences.gradient());
    // A value of another kind stored by an older version comes back as it is.
    NSUserDefaults::standardUserDefaults().setObject(Value("20"), "tiles");
    EXPECT_EQ(preferences.tiles(), Value("20"));
}

TEST_F(PreferencesTest, ResetRestoresEveryDefaultButFirstLaunch) {
    Preferences::registerDefaults();
    Preferences preferences;
    // The default is true, so the false expected after the reset can come only from this call
    // being preserved.
    preferences.setFirstlaunch(false);
    preferences.setListenerPort(Value(8080));
    preferences.setImagetheme(Value("Red"));
    preferences.setDebug(true);
    preferences.setTiles(Value(3));
    preferences.resetPreferences();
    EXPECT_FALSE(preferences.firstlaunch());
    EXPECT_EQ(preferences.listenerPort(), Value(12345));
    EXPECT_EQ(preferences.imagetheme(), Value("Blue"));
    EXPECT_FALSE(preferences.debug());
    EXPECT_EQ(preferences.tiles(), Value(31));
    // The defaults are written, not just fallen back to.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().dictionaryRepresentation().get("listenerPort"), Value(12345));
    restart();
    EXPECT_EQ(preferences.listenerPort(), Value(12345));
}

}  // namespace
