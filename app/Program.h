#pragma once

// The program once its application object exists: the title, the claim of
// the catalogue (a second copy on one folder hands over and ends), the three
// windows in their order (start-up runs inside the main window's
// construction), then the event loop until the main window closes.
int runProgram();
