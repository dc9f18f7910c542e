#pragma once

// The busy indicator of a screen, counted: each show needs its hide, and the indicator stays
// while any is outstanding. Screen controllers and forms adopt it; data controllers call it
// around work they do on their own.

class HudProtocol {
public:
    virtual ~HudProtocol() = default;
    virtual void showHud() = 0;
    virtual void hideHud() = 0;
    // Ends every outstanding show at once.
    virtual void forceHideHud() = 0;
};
