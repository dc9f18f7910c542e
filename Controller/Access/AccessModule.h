#pragma once

// What the module puts in place at start-up: its screens, the studio's data side and its classes.
// The entry calls it once, in the order of the modules.

class ScreenFactory;

namespace AccessModule {
void registerModule(ScreenFactory& screens);
}
