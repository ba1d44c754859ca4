#pragma once

class Catalogue;

// The catalogue's start-up, as the program's run does it before any window
// is made. Without a data file it says "Can't find data file, please
// re-install" and returns false: the program ends there. An error of
// start-up goes to the application error box, and the catalogue stays open
// for reading only for the run; it returns true then as when all went well.
// From here on, passwords that cannot be sealed once their key comes are
// reported in the application error box too.
bool openCatalogue(Catalogue &catalogue);
