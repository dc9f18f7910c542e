#pragma once

// What Query Studio puts in place at start-up: the studio's scene and its segue
// "QUERY_STUDIO", and the keyboard bar every screen with text fields gets.

class UIStoryboard;

void registerQueryStudioScenes(UIStoryboard& storyboard);
