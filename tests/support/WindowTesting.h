#pragma once

#include <functional>

#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/UserSettingsFolder.h"
#include "window/MainWindow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <memory>

class Catalogue;
class AddAffiliateDialog;
class AddProgramDialog;
class CatalogueNode;
class CatalogueView;
class QAction;
class QDialog;
class QMenu;
class QWidget;

// The program's windows over a fixture program folder (with a data file),
// their messages recorded, and the user's settings in a folder of their own.
// The catalogue is given the program folder.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();
    Q_DISABLE_COPY_MOVE(WindowFixture)

    ProgramFolder &folder() { return m_folder; }
    const UserSettingsFolder &userSettings() const { return m_userSettings; }
    QStringList &messages() { return m_recorder.messages; }
    // The answers the questions are given, in turn.
    QList<SaveAnswer> &answers() { return m_recorder.answers; }
    // The questions to proceed, the files and folders asked for, and their
    // answers.
    MessageRecorder &recorder() { return m_recorder; }
    // The files the file dialogs are answered with, in turn.
    QStringList &chosenFiles() { return m_recorder.chosenFiles; }

    // The catalogue's start-up, then the main window and the two add dialogs
    // over it, in the program's order, none of them shown. False when
    // start-up found no data file: the program would end, and no window is
    // made.
    bool openWindows(MainWindow::DetailPanes panes = MainWindow::DetailPanes::WithWindow);
    // The windows opened as above and the main one active, every node
    // expanded; start-up went through without a message, and the passwords'
    // key has come.
    void openExpanded();
    void closeWindows();

    // The catalogue and the open windows; null while they are closed.
    Catalogue *catalogue() const { return m_catalogue.get(); }
    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    AddAffiliateDialog *addAffiliateDialog() const { return m_addAffiliateDialog.get(); }
    AddProgramDialog *addProgramDialog() const { return m_addProgramDialog.get(); }

private:
    ProgramFolder m_folder;
    UserSettingsFolder m_userSettings;
    MessageRecorder m_recorder;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<AddAffiliateDialog> m_addAffiliateDialog;
    std::unique_ptr<AddProgramDialog> m_addProgramDialog;
};

// The window's control of this objectName and type, found as an
// accessibility tool or a script finds it: the tests reach the window's
// controls as a user does, never through its members. The window must hold
// exactly one such control; else the test program ends here, naming it, as a
// test that went on would only crash further down.
template <class Control = QWidget> Control *control(const QObject &window, const char *name)
{
    const QList<Control *> found = window.findChildren<Control *>(QString::fromLatin1(name));
    if (found.size() != 1)
        qFatal("%d controls \"%s\" of the type asked for", int(found.size()), name);
    return found.first();
}
// The window's tree ("TreeView1"), which most tests click and type into.
CatalogueView *treeOf(const QObject &window);

// The first node of this caption in the tree's order, or null.
CatalogueNode *nodeCalled(const CatalogueView &tree, const QString &caption);
// The middle of the node's row in the tree's viewport.
QPoint centreOf(const CatalogueView &tree, const CatalogueNode *node);
// A left click in the middle of the row of the node of this caption, its
// parents expanded first so that the row shows.
void clickNode(CatalogueView &tree, const QString &caption, Qt::KeyboardModifiers modifiers = {});

// How the mouse goes from the press to the drop: in one stride (the drag
// distance sideways, then to the point), or in small steps along the way, as
// a hand and xdotool move it, the first of them short of the drag distance.
enum class DragMoves { Stride, Steps };
// Presses the left button on the node of this caption, drags it to the
// point in the tree's viewport and lets go there; what the drop asks for is
// carried out before this returns.
void dragNode(CatalogueView &tree, const QString &caption, QPoint to,
              DragMoves moves = DragMoves::Stride);

// The visible pane's object name, with the name box it shows: "Panel3 ShopA",
// "Panel4 PlanB", "Panel2" (the placeholder) or "none".
QString visiblePane(const MainWindow &window);

// The context menu the widget shows for a right click at its left end; null
// when none opened.
QMenu *openContextMenu(QWidget *widget);
// The menu's item of this text, its shortcut mark ("&") and shortcut left
// out; null when it has none.
QAction *menuItem(const QMenu &menu, const QString &text);
// A left click on the menu's item of this text, which must be there and
// enabled.
void chooseMenuItem(QMenu *menu, const QString &text);

// A right click in the window's tree at this point (in its viewport), which
// selects what is there, and a click on the popup menu's item of this text.
void chooseTreeMenuItem(const MainWindow &window, QPoint at, const QString &text);

// Once the modal dialog of this object name shows (looked for from within
// its own event loop), it is handed to act, once; the watch goes with owner.
void whenDialogShows(QObject *owner, const QString &objectName,
                     const std::function<void(QDialog &)> &act);

// The tooltip the widget shows when the mouse rests at this point (in the
// widget), or an empty string when it shows none. A tooltip left showing
// from before is let go first.
QString toolTipAt(QWidget *widget, QPoint at);
