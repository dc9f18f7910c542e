#include "platform/graphics/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Where fontconfig keeps the caches fc-cache writes: the system's, then the user's.
const char* const kCacheFolders =
    "<fontconfig><cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";

// The fonts of the folder as its current cache describes them, or nullptr when there is none;
// the caller destroys the set.
FcFontSet* cachedFonts(const std::string& folder) {
    FcConfig* reader = FcConfigCreate();
    FcFontSet* fonts = nullptr;
    if (FcConfigParseAndLoadFromMemory(reader, reinterpret_cast<const FcChar8*>(kCacheFolders), FcFalse)) {
        if (FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), reader, nullptr)) {
            fonts = FcCacheCopySet(cache);
            FcDirCacheUnload(cache);
        }
    }
    FcConfigDestroy(reader);
    return fonts;
}

// Every face and instance of the file the set holds, in the set's order (the order reading the
// file gives them).
std::vector<const FcPattern*> facesOf(const FcFontSet* fonts, const std::string& path) {
    std::vector<const FcPattern*> faces;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            path == reinterpret_cast<const char*>(file))
            faces.push_back(fonts->fonts[i]);
    }
    return faces;
}

}  // namespace

namespace FontFiles {

const std::vector<std::string>& names() {
    static const std::vector<std::string> files = {
        "DejaVuSans.ttf",          "DejaVuSans-Bold.ttf",          "DejaVuSansMono.ttf",
        "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",              "DejaVuSerif-Bold.ttf",
        "DejaVuSans-Oblique.ttf",  "DejaVuSans-BoldOblique.ttf",   "DejaVuSansMono-Oblique.ttf",
        "DejaVuSansMono-BoldOblique.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"};
    return files;
}

std::string folder() {
    const char* folder = std::getenv("STELVANE_FONT_DIR");
    return folder && *folder ? folder : "/usr/share/fonts/truetype/dejavu";
}

FcConfig* makeConfig(const std::string& folder) {
    FcConfig* config = FcConfigCreate();
    FcFontSet* cached = cachedFonts(folder);
    for (const std::string& name : names()) {
        const std::string path = folder + "/" + name;
        if (!std::filesystem::exists(path)) continue;
        // The set of the application's fonts comes into being with the first file read (fontconfig
        // makes it only so), which is why the first file is always read.
        FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
        const std::vector<const FcPattern*> faces = facesOf(cached, path);
        if (!fonts || faces.empty()) {
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
            continue;
        }
        for (const FcPattern* face : faces) FcFontSetAdd(fonts, FcPatternDuplicate(face));
    }
    if (cached) FcFontSetDestroy(cached);
    return config;
}

}  // namespace FontFiles
