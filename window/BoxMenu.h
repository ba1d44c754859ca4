#pragma once

#include <QList>

class QAction;
class QLineEdit;

// A box's own context menu (undo, cut, copy, paste...) with commands of the
// program's below it, after a separator. The actions stay the caller's.
namespace BoxMenu {

// copy, when given, is what the menu's own "Copy" does instead of the box's
// copy, and it is always enabled: for a box whose Ctrl+C does the same.
void addItems(QLineEdit *box, const QList<QAction *> &items, QAction *copy = nullptr);

} // namespace BoxMenu
