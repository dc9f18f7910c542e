#pragma once

// What the Access module puts in place at start-up: the classes its records name (the saved
// database list, its form, and the lists). Registering again is harmless.
void registerAccessClasses();
