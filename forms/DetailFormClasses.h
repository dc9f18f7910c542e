#pragma once

// The application's detail forms by name (the screens name a form's class in their
// descriptions), the read-only row detail the grid screens push, and the restyle the settings
// form's save runs over the screens. Called once at start-up, after the form library's and
// the screens' classes; calling it again changes nothing.

void registerDetailFormClasses();
