#include "widgets/WindowRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Asked for each class of an object, from its own up to QObject.
QAccessibleInterface *windowRole(const QString &className, QObject *object)
{
    auto *window = qobject_cast<QWidget *>(object);
    if (!window || !window->isWindow())
        return nullptr;
    if (className == QLatin1String("MainWindow"))
        return new QAccessibleWidget(window, QAccessible::Window);
    if (className == QLatin1String("AddDialog"))
        return new QAccessibleWidget(window, QAccessible::Dialog);
    return nullptr;
}

} // namespace

void exposeWindowRoles()
{
    static const bool installed = (QAccessible::installFactory(windowRole), true);
    Q_UNUSED(installed);
}
