#include "tests/support/WindowTesting.h"

#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tree/CatalogueModel.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

// Defined here, where the included headers make the windows and the catalogue complete types, as
// the unique_ptr members need in order to delete them.
WindowFixture::WindowFixture() = default;

WindowFixture::~WindowFixture()
{
    closeWindows();
}

bool WindowFixture::openWindows(MainWindow::DetailPanes panes)
{
    // Allows a second call: without this, replacing the catalogue would destroy it under windows
    // that still refer to it.
    closeWindows();
    m_catalogue = std::make_unique<Catalogue>(m_folder.path());
    if (!openCatalogue(*m_catalogue))
        return false;
    m_mainWindow = std::make_unique<MainWindow>(*m_catalogue, panes);
    m_addAffiliateDialog = std::make_unique<AddAffiliateDialog>(*m_catalogue);
    m_addProgramDialog = std::make_unique<AddProgramDialog>(*m_catalogue);
    m_mainWindow->setAddDialogs(*m_addAffiliateDialog, *m_addProgramDialog);
    return true;
}

void WindowFixture::openExpanded()
{
    QVERIFY(openWindows());
    treeOf(*m_mainWindow)->expandAll();
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_mainWindow.get()));
    // A key the credential store gives, or makes when it is absent, comes
    // from the event loop.
    QTRY_VERIFY(!m_mainWindow->catalogue().affiliates().codecPending());
    QCOMPARE(messages(), QStringList());
}

void WindowFixture::closeWindows()
{
    m_addProgramDialog.reset();
    m_addAffiliateDialog.reset();
    m_mainWindow.reset();
    m_catalogue.reset();
}

CatalogueView *treeOf(const QObject &window)
{
    return control<CatalogueView>(window, "TreeView1");
}

CatalogueNode *nodeCalled(const CatalogueView &tree, const QString &caption)
{
    return nodeCalled(tree.nodes(), caption);
}

QPoint centreOf(const CatalogueView &tree, const CatalogueNode *node)
{
    return tree.visualRect(tree.nodes().indexOf(node)).center();
}

void clickNode(CatalogueView &tree, const QString &caption, Qt::KeyboardModifiers modifiers)
{
    CatalogueNode *node = nodeCalled(tree, caption);
    QVERIFY2(node, qPrintable(caption));
    for (CatalogueNode *up = node->parent(); up; up = up->parent())
        tree.expand(up);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, modifiers, centreOf(tree, node));
}

void dragNode(CatalogueView &tree, const QString &caption, QPoint to, DragMoves moves)
{
    QWidget *viewport = tree.viewport();
    const QRect row = tree.visualRect(tree.nodes().indexOf(nodeCalled(tree, caption)));
    // In steps the press is at the row's edge toward the drop, so that the
    // first steps, short of the drag distance, are over the next row.
    const QPoint from = moves == DragMoves::Stride ? row.center()
                        : to.y() < row.top()       ? QPoint(row.center().x(), row.top())
                                                   : QPoint(row.center().x(), row.bottom());
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    if (moves == DragMoves::Stride) {
        QTest::mouseMove(viewport, from + QPoint(QApplication::startDragDistance(), 0));
        QTest::mouseMove(viewport, to - QPoint(0, 1));
        QTest::mouseMove(viewport, to);
    } else {
        const QPoint way = to - from;
        const int steps = std::max({1, std::abs(way.x()) / 2, std::abs(way.y()) / 2});
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(viewport, from + way * step / steps);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // The drop asks once the press is over.
    QTest::qWait(20);
}

QString visiblePane(const MainWindow &window)
{
    if (control<QFrame>(window, "Panel3")->isVisible())
        return QStringLiteral("Panel3 ") + control<BoundLineEdit>(window, "DBEdit1")->text();
    if (control<QFrame>(window, "Panel4")->isVisible())
        return QStringLiteral("Panel4 ") + control<BoundLineEdit>(window, "DBEdit6")->text();
    return control<QFrame>(window, "Panel2")->isVisible() ? QStringLiteral("Panel2")
                                                          : QStringLiteral("none");
}

QMenu *openContextMenu(QWidget *widget)
{
    const QPoint at(5, widget->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void chooseTreeMenuItem(const MainWindow &window, QPoint at, const QString &text)
{
    QWidget *viewport = treeOf(window)->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QMenu *menu = control<QMenu>(window, "PopupMenu1");
    QTRY_VERIFY(menu->isVisible());
    chooseMenuItem(menu, text);
    QTRY_VERIFY(!menu->isVisible());
}

void whenDialogShows(QObject *owner, const QString &objectName,
                     const std::function<void(QDialog &)> &act)
{
    auto *watch = new QTimer(owner);
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, owner, [watch, objectName, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != objectName)
            return;
        watch->stop();
        watch->deleteLater();
        act(*dialog);
    });
    watch->start();
}

QAction *menuItem(const QMenu &menu, const QString &text)
{
    for (QAction *item : menu.actions()) {
        // An item text of "&Open\tCtrl+O" is compared as "Open": section keeps what stands before
        // the first tab, remove drops the ampersands.
        if (item->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == text)
            return item;
    }
    return nullptr;
}

void chooseMenuItem(QMenu *menu, const QString &text)
{
    QVERIFY(menu);
    QAction *item = menuItem(*menu, text);
    QVERIFY2(item, qPrintable(text));
    QVERIFY(item->isEnabled());
    // The pointer travels onto the item before it clicks, as a hand moves
    // it. Qt 6.8's menu takes a click for a choice only once the pointer has
    // come away from where the menu opened: a click that comes without a
    // move (as QTest's clicks do, which move no pointer) closes the menu,
    // choosing nothing.
    const QRect row = menu->actionGeometry(item);
    const QPoint at = row.center();
    for (int step = 0; step <= 8; ++step)
        QTest::mouseMove(menu, QPoint(row.left() + (at.x() - row.left()) * step / 8, at.y()));
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
}

QString toolTipAt(QWidget *widget, QPoint at)
{
    QToolTip::hideText();
    // Hiding may take a moment, and a tooltip still visible here would be read below as this
    // widget's answer.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("<a tooltip that does not go>");
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
