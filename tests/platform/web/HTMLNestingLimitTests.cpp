#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/HTMLNestingLimit.h"
#include "tests/support/Sanitizer.h"

namespace {

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(HTMLNestingLimit, LeavesPagesWithinTheLimitsAsTheyAre) {
    const std::string pages[] = {
        "<p>plain</p>",
        // Many tags, little depth: parsed, found shallow, passed on untouched.
        "<ul>" + repeated("<li>item <b>bold</b> &amp; <i>more</i>", 500) + "</ul>",
        repeated("<div>", 200) + "deep but allowed",
        repeated("<table><tr><td>", HTMLNestingLimit::kMaximumTableDepth) + "nested tables",
    };
    for (const std::string& page : pages) EXPECT_EQ(HTMLNestingLimit::limited(page), page) << page.substr(0, 60);
}

TEST(HTMLNestingLimit, FlattensWhatIsNestedPastTheLimitsAndKeepsTheText) {
    struct Case {
        std::string html;
        const char* text;
    };
    const Case cases[] = {
        {repeated("<div>", 5000) + "five thousand divs", "five thousand divs"},
        {repeated("<b>", 50000) + "fifty thousand bold", "fifty thousand bold"},
        {repeated("<table><tr><td>", 200) + "two hundred tables", "two hundred tables"},
        {"<div class=\"a&quot;b\"><script>if (a < b) x();</script><pre>\n\nline</pre>" + repeated("<div>", 400) +
             "&lt;kept&gt; &amp; ",
         "&lt;kept&gt; &amp; "},
    };
    for (const Case& c : cases) {
        const std::string flat = HTMLNestingLimit::limited(c.html);
        const HTMLNestingLimit::Depth depth = HTMLNestingLimit::depth(flat);
        EXPECT_LE(depth.elements, HTMLNestingLimit::kMaximumDepth) << c.text;
        EXPECT_LE(depth.tables, HTMLNestingLimit::kMaximumTableDepth) << c.text;
        EXPECT_NE(flat.find(c.text), std::string::npos) << c.text;
    }
    // What is written again parses to the same tree where it is kept: attributes, raw text,
    // a <pre> starting with a line break after the one it swallows.
    const std::string flat = HTMLNestingLimit::limited(cases[3].html);
    EXPECT_NE(flat.find("<div class=\"a&quot;b\">"), std::string::npos);
    EXPECT_NE(flat.find("<script>if (a < b) x();</script>"), std::string::npos);
    EXPECT_NE(flat.find("<pre>\n\nline</pre>"), std::string::npos);
    // Cells of dropped tables stay apart.
    const std::string cells = HTMLNestingLimit::limited(repeated("<table><tr><td>", 10) + "a</td><td>b</td></tr><tr><td>c");
    EXPECT_NE(cells.find("a b <br>c"), std::string::npos) << cells;
}

// A hostile page is laid out and drawn in a child process held to 1.5 GB: before the limit,
// 50,000 nested <b> took more than 4 GB and nested tables took minutes. A sanitizer reserves
// far more address space than that for itself: there the child checks what it still holds
// once the page is drawn.
TEST(HTMLNestingLimit, HostilePagesAreLaidOutAndDrawnWithinBoundedMemory) {
    const std::string pages[] = {
        repeated("<div>", 5000) + "x",
        repeated("<b>", 50000) + "x",
        repeated("<table><tr><td>", 300) + "x",
    };
    for (const std::string& page : pages) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constexpr std::uint64_t bound = 1536ul << 20;
            if (!underSanitizer()) {
                rlimit limit{bound, bound};
                setrlimit(RLIMIT_AS, &limit);
            }
            HTMLDocument document(page, std::nullopt);
            const CGSize size = document.layout(600, 400);
            Bitmap bitmap(600, 400);
            CGContext context(bitmap);
            document.draw(context, CGRectMake(0, 0, 600, 400));
            if (heapBytesInUse() > bound) _exit(3);
            _exit(size.height > 0 ? 0 : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << page.substr(0, 40) << " status " << status;
    }
}

}  // namespace
