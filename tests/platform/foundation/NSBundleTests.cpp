/*
 * Checks that the main bundle reads its Info entries and finds resources by name and extension,
 * but none through a path climbing out with "..".
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"

namespace {

TEST(NSBundle, FindsTheResourcesAndReadsInfo) {
    const NSBundle& bundle = NSBundle::mainBundle();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName").stringValue(), "Stelvane");
    EXPECT_TRUE(bundle.pathForResource("Info", "json"));
    EXPECT_FALSE(bundle.pathForResource("missing", "png"));
    EXPECT_FALSE(bundle.pathForResource("../CMakeLists", "txt"));
}

}  // namespace
