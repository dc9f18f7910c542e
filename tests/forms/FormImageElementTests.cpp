// The picture row and the picker over Documents: scaling a chosen picture down, the pushed
// picker on a phone and the popover on a pad, cancelling, a file that is no picture, the
// missing camera, the thumbnail following the value; and a form of the library's date,
// completing and picture kinds, snapped on both devices.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "forms/FormAutoEntryElement.h"
#include "forms/FormCountdownElement.h"
#include "forms/FormDateTimeElement.h"
#include "forms/FormDateTimeInlineElement.h"
#include "forms/FormImageElement.h"
#include "forms/FormImageTableViewCell.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/graphics/CGContext.h"
#include "platform/services/UIImagePickerController.h"
#include "platform/ui/UIButton.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/forms/FormTesting.h"
#include "tests/support/PillowPictures.h"

namespace {

// A picture of the size, left half red and right half blue (so that a scaled copy can be told
// from a cropped one).
Bitmap halves(int width, int height) {
    Bitmap bitmap(width, height);
    CGContext context(bitmap);
    context.setFillColor({0.8, 0.1, 0.1, 1});
    // Dividing by 2.0 keeps the middle exact for odd widths: 1001 gives 500.5, where whole-number
    // division would leave a column unpainted at the right edge.
    context.fillRect(CGRectMake(0, 0, width / 2.0, height));
    context.setFillColor({0.1, 0.2, 0.8, 1});
    context.fillRect(CGRectMake(width / 2.0, 0, width / 2.0, height));
    return bitmap;
}

// Adds to the form screen a Documents directory to fill with files, which the picker then lists,
// and the lookups for the picture row's cell and the pushed picker.
class FormImageTest : public FormScreenTest {
protected:
    void SetUp() override {
        FormScreenTest::SetUp();
        documents = directoryPath(NSDocumentDirectory);
        // Does nothing if the directory is already there. Without it the streams and the PNG
        // writer could not create their files.
        std::filesystem::create_directories(documents);
    }
    void write(const std::string& name, const std::string& content) {
        // Binary mode keeps picture bytes unchanged on platforms that would otherwise translate
        // line ends.
        std::ofstream(documents + "/" + name, std::ios::binary) << content;
    }
    void writePicture(const std::string& name, int width, int height) {
        // A failed ASSERT leaves only this helper and marks the test as failed; the calling test
        // goes on.
        ASSERT_TRUE(halves(width, height).writePNG(documents + "/" + name));
    }
    FormImageTableViewCell& imageCell(const FormElement& element) {
        // The element must be a picture row of the shown form. For another kind of cell the cast
        // gives null, and this line would dereference it.
        return *std::dynamic_pointer_cast<FormImageTableViewCell>(cellOf(element));
    }
    static FormImageElementPtr pictureRow(const std::string& title) {
        auto element = std::make_shared<FormImageElement>();
        element->setTitle(title);
        return element;
    }
    // Looks only at the top of the navigation stack, and gives null when something else is there.
    // A picker shown in a popover is not found this way.
    UIImagePickerController* shownPicker() {
        auto stack = driver->navigationStack();
        return stack.empty() ? nullptr : dynamic_cast<UIImagePickerController*>(stack.back());
    }
    // No picture counts as size zero, so a missing one fails a size comparison instead of being
    // dereferenced.
    static CGSize pixels(const UIImagePtr& image) { return image ? CGSizeMake(image->bitmap().width(), image->bitmap().height()) : CGSizeZero; }

    std::string documents;
};

TEST_F(FormImageTest, OnAPhoneThePickerIsPushedAndAChosenPictureIsScaledDown) {
    writePicture("big.png", 4000, 3000);
    // The name says picture but the content does not, so it is listed and fails only when picked.
    // The text file below is left out of the list by its name.
    write("broken.png", "not a picture at all");
    write("notes.txt", "text");
    auto limited = pictureRow("Photo"), original = pictureRow("Original");
    limited->setImageMaxLength(1000);
    show(rootOf({sectionOf({limited, original})}), "iphone");

    ASSERT_TRUE(driver->tap("Photo"));
    UIImagePickerController* picker = shownPicker();
    ASSERT_TRUE(picker) << "pushed on the form's stack";
    std::vector<std::string> listed;
    // Cuts off the directory and the slash behind it, leaving the bare file name.
    for (const std::string& path : picker->files()) listed.push_back(path.substr(documents.size() + 1));
    EXPECT_EQ(listed, (std::vector<std::string>{"big.png", "broken.png"}));
    EXPECT_TRUE(driver->viewWithText("4000 \u00D7 3000"));
    driver->snap("forms-image-picker-iphone.png");
    ASSERT_TRUE(driver->tap("big.png"));
    EXPECT_FALSE(shownPicker()) << "the picker leaves the stack";
    // The longer side goes from 4000 to the limit of 1000, a quarter, and 3000 shrinks by the same
    // factor to 750.
    EXPECT_EQ(pixels(limited->imageValue()), CGSizeMake(1000, 750));
    const Bitmap& scaled = limited->imageValue()->bitmap();
    // Checks one point near each side at half height. A crop of the left 1000 columns would be red
    // at both, since the red half of the original reaches to column 2000; only a scaled copy is
    // blue at 990.
    EXPECT_GT(scaled.pixel(10, 375).r, 150);
    EXPECT_GT(scaled.pixel(990, 375).b, 150) << "scaled as a whole, not cropped";
    EXPECT_EQ(imageCell(*limited).imageViewButton()->currentImage(), limited->imageValue());

    ASSERT_TRUE(driver->tap("Original"));
    ASSERT_TRUE(driver->tap("big.png"));
    EXPECT_EQ(pixels(original->imageValue()), CGSizeMake(4000, 3000)) << "no limit: stored as chosen";

    // A file that is no picture and Cancel both leave the value as it was.
    const UIImagePtr kept = limited->imageValue();
    ASSERT_TRUE(driver->tap("Photo"));
    const std::string log = stderrOf([&] { ASSERT_TRUE(driver->tap("broken.png")); });
    EXPECT_NE(log.find("The picked file is not a readable picture: file://"), std::string::npos) << log;
    // One line end means one message, so the failure is reported once and nothing else is written.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_FALSE(shownPicker());
    ASSERT_TRUE(driver->tap("Photo"));
    ASSERT_TRUE(driver->tap("Cancel"));
    EXPECT_FALSE(shownPicker());
    // Compares with the picture held before both attempts, so the value must not have been
    // replaced or cleared in between.
    EXPECT_EQ(limited->imageValue(), kept);
}

// Every format the decoder reads is listed by its name, with its upright size from its header:
// the photo stored 300x200 with a phone's upright orientation (6) is 200 wide and 300 high, and
// picked so.
TEST_F(FormImageTest, ThePickerListsPicturesOfEveryFormatWithTheirUprightSizes) {
    const std::vector<Bytes> files = picturesByPillow({{"JPEG", 300, 200, "#cc0000", 6}, {"GIF", 40, 30, "#00cc00"},
                                                       {"BMP", 50, 20, "#0000cc"}, {"TIFF", 60, 10, "#cccc00"}});
    // The names go with the files by index, so both lists must stay in the same order. The capital
    // JPG checks that the case of the extension does not matter.
    const char* const names[] = {"Photo.JPG", "anim.gif", "scan.bmp", "page.tiff"};
    for (std::size_t i = 0; i < files.size(); ++i) write(names[i], std::string(files[i].begin(), files[i].end()));
    write("notes.txt", "text");
    auto element = pictureRow("Photo");
    show(rootOf({sectionOf({element})}), "iphone");

    ASSERT_TRUE(driver->tap("Photo"));
    UIImagePickerController* picker = shownPicker();
    ASSERT_TRUE(picker);
    std::vector<std::string> listed;
    for (const std::string& path : picker->files()) listed.push_back(path.substr(documents.size() + 1));
    // The list is sorted by name and not by the order of writing. Capitals come before small
    // letters, which puts Photo.JPG ahead of anim.gif.
    EXPECT_EQ(listed, (std::vector<std::string>{"Photo.JPG", "anim.gif", "page.tiff", "scan.bmp"}));
    for (const char* size : {"200 \u00D7 300", "40 \u00D7 30", "50 \u00D7 20", "60 \u00D7 10"}) EXPECT_TRUE(driver->viewWithText(size)) << size;
    driver->snap("forms-image-picker-formats-iphone.png");
    ASSERT_TRUE(driver->tap("Photo.JPG"));
    EXPECT_EQ(pixels(element->imageValue()), CGSizeMake(200, 300));
    // JPEG is lossy, so the centre is only required to be clearly red instead of matching the
    // written colour exactly.
    EXPECT_GT(element->imageValue()->bitmap().pixel(100, 150).r, 150);
}

TEST_F(FormImageTest, OnAPadThePickerOpensInAPopoverFromTheThumbnailAndTheCameraFallsBackToTheLibrary) {
    writePicture("small.png", 300, 200);
    auto element = pictureRow("Photo");
    element->setSource(int(UIImagePickerControllerSourceType::Camera));
    show(rootOf({sectionOf({element})}), "ipad");

    const std::string log = stderrOf([&] { ASSERT_TRUE(driver->tap("Photo")); });
    // Compared as a whole, so the fallback has to give exactly this one message.
    EXPECT_EQ(log, "Source not available, using default Library type.\n");
    UIPopoverControllerPtr popover = element->popoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    EXPECT_EQ(popover->contentViewController(), element->imagePickerController());
    EXPECT_EQ(element->imagePickerController()->sourceType(), UIImagePickerControllerSourceType::PhotoLibrary);
    UIButton& thumbnail = *imageCell(*element).imageViewButton();
    // Thumbnail and popover lie in different views; window coordinates make their positions
    // comparable.
    const CGRect anchor = thumbnail.convertRectToView(thumbnail.bounds(), nullptr);
    const CGRect bubble = popover->popoverFrame();
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    // An arrow pointing up means the bubble hangs below the thumbnail; one point of overlap is
    // allowed. The next check wants the thumbnail's middle within the width of the bubble.
    EXPECT_GE(bubble.origin.y, CGRectGetMaxY(anchor) - 1);
    EXPECT_TRUE(CGRectGetMinX(bubble) <= CGRectGetMidX(anchor) && CGRectGetMidX(anchor) <= CGRectGetMaxX(bubble));
    // The form's controller is still alone on the stack, so on the pad nothing was pushed as well.
    EXPECT_EQ(driver->navigationStack().size(), 1u);
    driver->snap("forms-image-popover-ipad.png");

    ASSERT_TRUE(driver->tap("small.png"));
    // The test's own pointer keeps the popover alive, so it can still be asked after the element
    // has let go of it.
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(element->popoverController());
    EXPECT_EQ(pixels(element->imageValue()), CGSizeMake(300, 200));

    // A touch outside closes it; the element lets it go.
    stderrOf([&] { ASSERT_TRUE(driver->tap("Photo")); });
    ASSERT_TRUE(element->popoverController());
    // The point must lie outside the bubble, or the touch would go to the picker and the popover
    // would stay.
    ASSERT_TRUE(driver->tapAt(900, 700));
    EXPECT_FALSE(element->popoverController());
}

TEST_F(FormImageTest, TheThumbnailFollowsAValueSetInCode) {
    auto element = pictureRow("Photo");
    element->setKey("photo");
    show(rootOf({sectionOf({element})}), "ipad");
    EXPECT_FALSE(imageCell(*element).imageViewButton()->currentImage());

    UIImagePtr picture = UIImage::imageWithColor({0, 0.6, 0, 1}, CGSizeMake(40, 40));
    element->setImageValue(picture);
    // The cell is already on screen, so the setter has to pass the picture on to it; the test does
    // not reload the table.
    EXPECT_EQ(imageCell(*element).imageViewButton()->currentImage(), picture);

    Value record{Dictionary()};
    element->fetchValueIntoObject(record);
    // The record holds the very same picture object, not a copy or a file name.
    EXPECT_EQ(record.asDictionary().find("photo")->asObjectOf<UIImage>(), picture);

    // The thumbnail is a square as tall as the row, at its right edge.
    driver->settle();
    UIButton& thumbnail = *imageCell(*element).imageViewButton();
    // The frame follows from the content view with a margin of 2 on each side: content of 500 by
    // 44 would give a 40 by 40 square at x 458 and y 2.
    const CGRect content = imageCell(*element).contentView()->bounds();
    EXPECT_EQ(thumbnail.frame(), CGRectMake(content.size.width - 2 - (content.size.height - 4), 2, content.size.height - 4,
                                            content.size.height - 4));
}

TEST_F(FormImageTest, ScalingDownKeepsTheProportionsAndIgnoresLimitsThatMakeNoSense) {
    struct Case {
        CGSize picture;
        double maxLength;
        CGSize stored;
    };
    // The longer side counts, whichever it is: 3000x4000 becomes 750x1000. A side equal to the
    // limit is left alone. For 1001x10 the height comes to about 9.99 and is rounded to 10. Zero,
    // negative and NaN limits mean no scaling; NaN needs care because every ordered comparison
    // with it is false.
    for (const Case& c : {Case{{3000, 4000}, 1000, {750, 1000}}, Case{{1000, 750}, 1000, {1000, 750}},
                          Case{{1001, 10}, 1000, {1000, 10}}, Case{{500, 500}, 0, {500, 500}},
                          Case{{500, 500}, -5, {500, 500}}, Case{{500, 500}, std::nan(""), {500, 500}}}) {
        SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height << " max " << c.maxLength);
        FormImageElement element;
        element.setImageMaxLength(c.maxLength);
        element.setImageValue(std::make_shared<UIImage>(halves(int(c.picture.width), int(c.picture.height))));
        // Setting the picture and reducing it are separate steps, and the limit must be in place
        // before this call.
        element.reducedImageIfNeeded();
        EXPECT_EQ(pixels(element.imageValue()), c.stored);
        // The edges are filtered against the picture's own edge pixels, not against nothing.
        const Bitmap& stored = element.imageValue()->bitmap();
        // Two opposite corners touch all four edges. Mixing in empty pixels from outside the
        // picture would bring their alpha below 255.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{stored.width() - 1, stored.height() - 1}})
            EXPECT_EQ(stored.pixel(x, y).a, 255) << x << "," << y;
    }
}

TEST_F(FormImageTest, AFormOfTheDateCompletingAndPictureKinds) {
    // Locale and time zone apply to the whole process and shape the date texts, so they are fixed
    // before any element is built and put back at the end for the tests that follow.
    NSLocale::setCurrentLocale(NSLocale("en_US"));
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"));
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        const Date noon{1709636700};  // 2024-03-05 12:05 in Berlin
        auto start = std::make_shared<FormDateTimeInlineElement>("Starts", noon, 2);
        auto time = std::make_shared<FormDateTimeInlineElement>("Reminder", noon, 0);
        auto countdown = std::make_shared<FormCountdownElement>();
        countdown->setTitle("Timeout");
        countdown->setTicksValue(5400.0);
        auto due = std::make_shared<FormDateTimeElement>("Due", noon);
        auto server = std::make_shared<FormAutoEntryElement>("Server", std::optional<std::string>("Alpha"), "Host name");
        server->setAutoCompleteValues(Array{Value("Alpha"), Value("Alps")});
        // Stands beside the filled Server entry without a text, as the empty Logo row does beside
        // Photo, so both states of each kind are in the picture.
        auto database = std::make_shared<FormAutoEntryElement>("Database", std::nullopt, "Name");
        auto photo = pictureRow("Photo");
        photo->setImageValue(std::make_shared<UIImage>(halves(400, 300)));
        auto empty = pictureRow("Logo");
        show(rootOf({sectionOf({start, time, countdown, due}, "Schedule"), sectionOf({server, database}, "Connection"),
                     sectionOf({photo, empty}, "Pictures")}),
             device);
        // 5400 seconds are one hour of 3600 and 1800 left over, which is 30 minutes.
        EXPECT_EQ(cellOf(*countdown)->detailTextLabel()->text(), "1 hrs, 30 mins");
        driver->snap("forms-date-auto-image-" + device + ".png");
    }
    NSLocale::setCurrentLocale(std::nullopt);
    NSTimeZone::setDefaultTimeZone(std::nullopt);
}

}  // namespace
