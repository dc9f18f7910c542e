#pragma once

// Where MessageHelper's alerts go. The default presenter shows a one-button alert on the main
// queue (ending one level of ignored touches first, so the user can always close it) and
// keeps a copy in the MessageRecorder; tests may put another in its place.

#include <string>

struct MessageAlert {
    std::string title;    // the localized "Error" or "Information"
    std::string message;
    std::string button;   // "OK", never localized
    bool isError = false;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // May be called from any thread; must return without waiting for the user.
    virtual void present(const MessageAlert& alert) = 0;
};
