#pragma once

class QSplitter;
class QWidget;

// Where the main window was and how big, and where its splitter stood, kept
// from one run to the next in the user's own settings (never the program
// folder: a copied or shared catalogue does not carry one person's screen
// along).
namespace WindowPlace {

// Gives the window the size and place it had when it was last closed, on a
// screen there is now, and the splitter its place; false when no size and
// place are remembered (or what is cannot be read), leaving the window as it
// is.
bool restore(QWidget &window, QSplitter &splitter);
// Remembers the window's size and place, maximised or not, and the
// splitter's place.
void remember(const QWidget &window, const QSplitter &splitter);

} // namespace WindowPlace
