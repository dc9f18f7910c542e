#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string>

#include "platform/graphics/FontFiles.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// The fonts as reading each file describes them.
FcConfig* readEachFile(const std::string& folder) {
    FcConfig* config = FcConfigCreate();
    for (const std::string& name : FontFiles::names()) {
        const std::string path = folder + "/" + name;
        if (std::filesystem::exists(path)) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    return config;
}

// Whatever the configuration is made from (the system's cache of the package's folder, or the
// files of a folder no cache knows), font matching is offered the same fonts, described alike,
// in the same order, as when each file is read.
TEST(FontFiles, TheConfigurationOffersWhatReadingEachFileGives) {
    TemporaryDirectory uncached;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-Italic.ttf"}) {
        std::filesystem::copy_file(FontFiles::folder() + "/" + name, uncached.path() / name);
    }
    const struct {
        const char* name;
        std::string folder;
        int fonts;
    } cases[] = {{"the package's folder", FontFiles::folder(), int(FontFiles::names().size())},
                 {"a folder no cache knows", uncached.path().string(), 2}};
    for (const auto& c : cases) {
        FcConfig* made = FontFiles::makeConfig(c.folder);
        FcConfig* read = readEachFile(c.folder);
        const FcFontSet* madeFonts = FcConfigGetFonts(made, FcSetApplication);
        const FcFontSet* readFonts = FcConfigGetFonts(read, FcSetApplication);
        ASSERT_TRUE(madeFonts && readFonts) << c.name;
        ASSERT_EQ(madeFonts->nfont, c.fonts) << c.name;
        ASSERT_EQ(madeFonts->nfont, readFonts->nfont) << c.name;
        for (int i = 0; i < madeFonts->nfont; ++i) {
            FcChar8* file = nullptr;
            FcPatternGetString(readFonts->fonts[i], FC_FILE, 0, &file);
            EXPECT_TRUE(FcPatternEqual(madeFonts->fonts[i], readFonts->fonts[i])) << c.name << ": " << file;
        }
        FcConfigDestroy(made);
        FcConfigDestroy(read);
    }
}

}  // namespace
