#pragma once

// What the module puts in place at start-up: its screens and the classes its screen records name.
// The entry calls it once, in the order of the modules.

class ScreenFactory;

namespace WindowsModule {
void registerModule(ScreenFactory& screens);
}
