#pragma once

// The program once its application object exists: the title, the program
// folder, the claim of the catalogue (a second copy on one folder hands over
// and ends), the catalogue's start-up, the three windows in their order over
// it, then the event loop until the main window closes.
int runProgram();
