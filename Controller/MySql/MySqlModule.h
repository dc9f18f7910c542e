#pragma once

// What the module puts in place at start-up: its screens, the studio's data side, its data
// controller and the table designer. The entry calls it once, in the order of the modules.

class ScreenFactory;

namespace MySqlModule {
void registerModule(ScreenFactory& screens);
}
