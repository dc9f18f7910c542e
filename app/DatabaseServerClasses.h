#pragma once

// The saved-server lists of the five database modules and their forms, registered by name
// for the registry's list records. Registering again is harmless.
void registerDatabaseServerClasses();
