#include "BoxMenu.h"

#include <QLineEdit>
#include <QMenu>

namespace BoxMenu {

void addItems(QLineEdit *box, const QList<QAction *> &items)
{
    // The box's standard menu is built anew for each opening, as the box
    // itself does, so its items are enabled for the box as it stands.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box, items](QPoint at) {
        QMenu *menu = box->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addActions(items);
        menu->popup(box->mapToGlobal(at));
    });
}

} // namespace BoxMenu
