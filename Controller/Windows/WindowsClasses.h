#pragma once

// What the Windows module puts in place at start-up: the classes its screen records name.
// Registering again is harmless.
void registerWindowsClasses();
