/*
 * Sends every picture's description to one Python process as a line of text and decodes the lines
 * of hexadecimal that come back. Lines are matched to pictures by position alone, so the script
 * must print exactly one for each.
 */
#include "tests/support/PillowPictures.h"

#include <gtest/gtest.h>

#include "tests/support/Python.h"

std::vector<Bytes> picturesByPillow(const std::vector<PillowPicture>& pictures) {
    // One line a picture in, its bytes in hexadecimal out.
    std::string input;
    // The script splits each line on blanks, so neither the format nor the colour may contain one.
    for (const PillowPicture& picture : pictures)
        input += picture.format + " " + std::to_string(picture.width) + " " + std::to_string(picture.height) + " " + picture.colour + " " +
                 std::to_string(picture.orientation) + "\n";
    // Orientation is tag 274 (0x0112) in both branches; TIFF takes it through tiffinfo, the others
    // through an Exif block.
    const PythonRun run = runPython({"-c", R"(
import io, sys
from PIL import Image
for line in sys.stdin:
    kind, width, height, colour, orientation = line.split()
    picture = Image.new('RGB', (int(width), int(height)), colour)
    options = {}
    if kind == 'JPEG':
        options = dict(quality=95, subsampling=0)
    if int(orientation) != 1 and kind == 'TIFF':
        options['tiffinfo'] = {274: int(orientation)}
    elif int(orientation) != 1:
        exif = Image.Exif()
        exif[0x0112] = int(orientation)
        options['exif'] = exif
    if kind == 'GIF':
        picture = picture.convert('P')
    if kind == 'ICO':
        options['sizes'] = [picture.size]
    out = io.BytesIO()
    picture.save(out, format=kind, **options)
    print(out.getvalue().hex())
)"},
                                    input);
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<Bytes> files;
    std::size_t at = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::size_t end = run.output.find('\n', at);
        Bytes bytes;
        // Two digits make a byte: "4749" gives 0x47, then 0x49.
        for (std::size_t c = at; end != std::string::npos && c + 1 < end; c += 2)
            bytes.push_back(std::uint8_t(std::stoi(run.output.substr(c, 2), nullptr, 16)));
        EXPECT_FALSE(bytes.empty()) << pictures[i].format << " was not written";
        files.push_back(std::move(bytes));
        // With no line left, `at` moves to the end, so the remaining pictures come back empty too.
        at = end == std::string::npos ? run.output.size() : end + 1;
    }
    return files;
}
