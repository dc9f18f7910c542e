#pragma once

// Serves each hostile reply made from a good one (tests/support/fakebridge/HostileReplies.h)
// to one call of a service method and checks what the user sees of it: a reply the screen took
// shows no alert, one it refused exactly one. `call` makes the call as a person does and waits
// until the screen has its outcome; `taken` says whether the screen took the reply; `after`
// checks that the screen is usable and puts it back as it was for the next reply.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/MessageHelper.h"
#include "platform/ui/UIAlertView.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/support/fakebridge/HostileReplies.h"

struct HostileReplyCheck {
    std::function<void()> call;
    std::function<bool()> taken;
    std::function<void()> after;
};

// The number of replies the screen refused.
inline std::size_t eachHostileReply(FakeBridge& bridge, const std::string& type, const std::string& method,
                                    const std::string& good, const HostileReplyCheck& check) {
    std::size_t refused = 0;
    for (const HostileReply& reply : hostileReplies(Value::fromJSON(good))) {
        SCOPED_TRACE(reply.name);
        MessageHelper::recorder().clear();
        UIAlertView::discardAll();
        bridge.setOverrideFor(type, method, FakeBridge::Override{.body = reply.body, .times = 1});
        check.call();
        const bool taken = check.taken();
        const std::vector<MessageAlert> shown = MessageHelper::recorder().messages();
        EXPECT_EQ(shown.size(), taken ? 0u : 1u) << (shown.empty() ? "" : shown.front().message.substr(0, 200));
        if (!taken) ++refused;
        UIAlertView::discardAll();
        check.after();
        if (testing::Test::HasFatalFailure()) break;
    }
    return refused;
}
