#pragma once

// What the TFS module puts in place at start-up: the classes its screen records name, and the
// file viewer's scene with the segue "Source" that opens it. Registering again is harmless.

class UIStoryboard;

void registerTFSClasses();
// The scene "SourceViewController" and the segue "Source".
void registerTFSScenes(UIStoryboard& storyboard);
