#pragma once

// What the Visual Studio module puts in place at start-up: its data controllers and row view
// by name (its screen records name them), and the workspace scene with the segue
// "VISUAL_STUDIO" that opens it from the machine list. Registering again is harmless.

class UIStoryboard;

void registerVisualStudioClasses();
void registerVisualStudioScenes(UIStoryboard& storyboard);
