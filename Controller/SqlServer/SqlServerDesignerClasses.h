#pragma once

// What the SQL Server table designer puts in place at start-up: its data controller and column
// form by name, and its screen as the scene its segue pushes. Registering again is harmless.

class UIStoryboard;

void registerSqlServerDesignerClasses(UIStoryboard& storyboard);
