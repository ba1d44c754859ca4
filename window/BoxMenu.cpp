#include "window/BoxMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace BoxMenu {

void addItems(QLineEdit *box, const QList<QAction *> &items, QAction *copy)
{
    // The box's standard menu is built anew for each opening, as the box
    // itself does, so its items are enabled for the box as it stands.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box, items, copy](QPoint at) {
        QMenu *menu = box->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's own "Copy" is the item that runs the box's copy(),
        // whatever the language of its text; Qt connects it by the slot's
        // name, later versions may by its address.
        for (QAction *own : copy ? menu->actions() : QList<QAction *>()) {
            if (QObject::disconnect(own, SIGNAL(triggered()), box, SLOT(copy())) ||
                QObject::disconnect(own, &QAction::triggered, box, &QLineEdit::copy)) {
                QObject::connect(own, &QAction::triggered, copy, &QAction::trigger);
                own->setEnabled(true);
            }
        }
        menu->addSeparator();
        menu->addActions(items);
        menu->popup(box->mapToGlobal(at));
    });
}

} // namespace BoxMenu
