#pragma once

// What the module puts in place at start-up: its screens, classes and scenes. The entry calls it
// once, in the order of the modules.

class ScreenFactory;

namespace TFSModule {
void registerModule(ScreenFactory& screens);
}
