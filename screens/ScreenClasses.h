#pragma once

// What the screen framework puts in place at start-up: its classes by name (screen records
// name their data controllers and row views that way), and the grid scenes and segues of the
// main interface.

class UIStoryboard;

// The data controllers of the framework's own screens, the row views and the grid
// controllers. Registering again is harmless.
void registerScreenClasses();
// The scenes "MainCollectionViewController", "ListSelectViewController" and
// "FileBrowserViewController", and the segues
// "Menu" and "Menus1" that push a new grid.
void registerScreenScenes(UIStoryboard& storyboard);
