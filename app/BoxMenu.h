#pragma once

#include <QList>

class QAction;
class QLineEdit;

// A box's own context menu (undo, cut, copy, paste...) with commands of the
// program's below it, after a separator. The actions stay the caller's.
namespace BoxMenu {

void addItems(QLineEdit *box, const QList<QAction *> &items);

} // namespace BoxMenu
