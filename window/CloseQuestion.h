#pragma once

class Catalogue;

// What typed text becomes when the main window closes (its close box, Alt+F4,
// the session ending): each table's edit that would change its row is asked
// about, "Save changes to "<name>" before closing?". Save writes it (a
// refused write shows its error, and the window stays open), Discard drops
// it, Cancel keeps the window open with every edit as it was.
namespace CloseQuestion {

// True when the window may close. The edits answered Discard are dropped only
// then, so that a Cancel or a refused write after them keeps them too.
bool settle(Catalogue &catalogue);

// Where no question can be asked (the session ends without waiting for the
// user): the edits are written as Save would, the default answer, as far as
// the file takes them.
void saveUnasked(Catalogue &catalogue);

} // namespace CloseQuestion
