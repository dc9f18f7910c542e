#pragma once

// What the module puts in place at start-up: the studio's scene and segue, and the keyboard bar.
// The entry calls it once, in the order of the modules.

class ScreenFactory;

namespace QueryStudioModule {
void registerModule(ScreenFactory& screens);
}
