#pragma once

// The form library's classes by name, for descriptions ("type") and controller names: each
// kind the library defines is registered with NSClassFromString. Runs once, from any thread;
// the builder calls it, and so may the application at start-up.

void registerFormClasses();
