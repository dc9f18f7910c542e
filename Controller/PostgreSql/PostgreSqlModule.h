#pragma once

// What the module puts in place at start-up: its screens, the studio's data side and its data
// controller. The entry calls it once, in the order of the modules.

class ScreenFactory;

namespace PostgreSqlModule {
void registerModule(ScreenFactory& screens);
}
