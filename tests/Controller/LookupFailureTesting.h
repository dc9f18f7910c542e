#pragma once

// The ways a lookup that a form is built from can fail, each for one call: refused with a null,
// an empty or its own message, the connection dropped, an error page in place of the reply,
// a reply that cannot be read, and a success that lists nothing. With what the person reads of
// each, and a check that they read it once, in words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MessageHelper.h"
#include "tests/support/fakebridge/FakeBridge.h"

struct LookupFailure {
    const char* name;
    FakeBridge::Override override;
    // The alert's text; empty where the transport layer words it.
    std::string told;
};

inline std::vector<LookupFailure> lookupFailures() {
    const std::string noReason = "The bridge could not complete the request and gave no reason.";
    return {
        {"refused, its message null", {.body = R"({"Success": false, "Message": null, "Rows": null})", .times = 1}, noReason},
        {"refused, its message empty", {.body = R"({"Success": false, "Message": "", "Rows": []})", .times = 1}, noReason},
        {"refused in words", {.body = R"({"Success": false, "Message": "Access denied.", "Rows": []})", .times = 1}, "Access denied."},
        {"the connection dropped", {.closeConnection = true, .times = 1}, ""},
        {"an error page", {.status = 500, .contentType = "text/html", .body = "<html><body>Server Error</body></html>", .times = 1}, ""},
        {"a reply cut short", {.body = R"({"Success": true, "Message": null, "Rows": ["in)", .times = 1}, ""},
    };
}

// The ways a lookup can answer Success and still list nothing, for one call: the person reads
// `missing`, what the screen says of a list that did not come; a reply whose rows are a text or
// an object cannot be read, and is told so in the transport layer's words.
inline std::vector<LookupFailure> listlessSuccesses(const std::string& missing) {
    return {
        {"a success whose rows are null", {.body = R"({"Success": true, "Message": null, "Rows": null})", .times = 1}, missing},
        {"a success without rows", {.body = R"({"Success": true, "Message": null, "Rows": []})", .times = 1}, missing},
        {"a success with no rows at all", {.body = R"({"Success": true, "Message": null})", .times = 1}, missing},
        {"a success whose one row is null", {.body = R"({"Success": true, "Message": null, "Rows": [null]})", .times = 1}, missing},
        {"a success whose one row is a number", {.body = R"({"Success": true, "Message": null, "Rows": [12345]})", .times = 1},
         missing},
        {"a success whose rows are a text", {.body = R"({"Success": true, "Message": null, "Rows": "int"})", .times = 1}, ""},
        {"a success whose rows are an object", {.body = R"({"Success": true, "Message": null, "Rows": {"0": "int"}})", .times = 1},
         ""},
    };
}

// The alerts shown: one error, saying the failure in words.
inline void expectToldOnceInWords(const LookupFailure& failure) {
    const std::vector<MessageAlert> shown = MessageHelper::recorder().messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].isError) << shown[0].title;
    if (!failure.told.empty()) EXPECT_EQ(shown[0].message, failure.told);
    else EXPECT_NE(shown[0].message.find_first_not_of(" \t\r\n"), std::string::npos) << "an alert without words";
}
