// The main window as designed: names, places, tab order, labels, popup menu
// and pictures; the window that grows from its designed size and opens
// where it was closed, and the splitter that widens the tree.
#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Paths.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "store/Table.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/UserSettingsFolder.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "widgets/FlatLook.h"
#include "widgets/Messages.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/FindField.h"
#include "window/MainWindow.h"
#include "window/PictureList.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Where the design puts the widget: on its panel, or for a panel itself in
// the window's client area (inside its 5-pixel border), whatever columns
// the window lays its panels out in.
QRect designedPlace(const QWidget &widget)
{
    if (!widget.property(FlatLook::PanelProperty).toBool())
        return widget.geometry();
    return {widget.mapTo(widget.window(), QPoint(0, 0)) - QPoint(5, 5), widget.size()};
}

// Drags the splitter's handle this far to the right (left when negative),
// as the mouse does.
void dragSplitter(QSplitter &splitter, int by)
{
    QSplitterHandle *handle = splitter.handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(by, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(by, 0));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void objectNames_data();
    void objectNames();
    void windowAndTableNames();
    void geometry_data();
    void geometry();
    void grownGeometry_data();
    void grownGeometry();
    void windowSizeAndTitle();
    void sizeAndPlaceAreRemembered();
    void maximisedIsRemembered();
    void placeOffEveryScreenComesBack();
    void splitterHandleFillsTheGap();
    void splitterWidensTheTree_data();
    void splitterWidensTheTree();
    void narrowerWindowNarrowsTheWidenedTree();
    void widenedTreeShowsLongCaptionsWhole();
    void splitterPlaceIsRemembered_data();
    void splitterPlaceIsRemembered();
    void panesAtStart();
    void tabOrderOfTheAffiliatePane();
    void labelsNameTheirBoxes();
    void popupMenu();
    void addDialogsAskedForWhenNotGiven();
    void firstPaintedOnce();
    void rightClickOpensTheMenuAndKeepsTheSelection();
    void pictures_data();
    void pictures();

private:
    // A window closed at this size and place, and a new one opened after it.
    void closeAndReopen();

    std::unique_ptr<UserSettingsFolder> m_userSettings;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<MainWindow> m_form;
};

void TestMainWindow::init()
{
    m_userSettings = std::make_unique<UserSettingsFolder>();
    m_folder = std::make_unique<ProgramFolder>();
    setMessageHook([](MessageKind, const QString &, const QString &text) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    });
    m_catalogue = std::make_unique<Catalogue>(m_folder->path());
    QVERIFY(openCatalogue(*m_catalogue));
    m_form = std::make_unique<MainWindow>(*m_catalogue);
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    m_catalogue.reset();
    setMessageHook({});
    m_folder.reset();
    m_userSettings.reset();
}

void TestMainWindow::objectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Panel1") << QStringLiteral("Panel1") << QStringLiteral("QFrame");
    QTest::newRow("TreeView1") << QStringLiteral("TreeView1") << QStringLiteral("CatalogueView");
    QTest::newRow("Panel2") << QStringLiteral("Panel2") << QStringLiteral("QFrame");
    QTest::newRow("Panel3") << QStringLiteral("Panel3") << QStringLiteral("QFrame");
    QTest::newRow("Panel4") << QStringLiteral("Panel4") << QStringLiteral("QFrame");
    QTest::newRow("Bevel1") << QStringLiteral("Bevel1") << QStringLiteral("QFrame");
    QTest::newRow("Bevel2") << QStringLiteral("Bevel2") << QStringLiteral("QFrame");
    QTest::newRow("Label1") << QStringLiteral("Label1") << QStringLiteral("QLabel");
    QTest::newRow("DBEdit1") << QStringLiteral("DBEdit1") << QStringLiteral("BoundLineEdit");
    QTest::newRow("Label2") << QStringLiteral("Label2") << QStringLiteral("QLabel");
    QTest::newRow("DBEdit2") << QStringLiteral("DBEdit2") << QStringLiteral("BoundLineEdit");
    QTest::newRow("Label3") << QStringLiteral("Label3") << QStringLiteral("QLabel");
    QTest::newRow("DBEdit3") << QStringLiteral("DBEdit3") << QStringLiteral("BoundLineEdit");
    QTest::newRow("Label4") << QStringLiteral("Label4") << QStringLiteral("QLabel");
    QTest::newRow("DBMemo1") << QStringLiteral("DBMemo1") << QStringLiteral("BoundTextEdit");
    QTest::newRow("Button1") << QStringLiteral("Button1") << QStringLiteral("QPushButton");
    QTest::newRow("Button2") << QStringLiteral("Button2") << QStringLiteral("QPushButton");
    QTest::newRow("Label5") << QStringLiteral("Label5") << QStringLiteral("QLabel");
    QTest::newRow("Label6") << QStringLiteral("Label6") << QStringLiteral("QLabel");
    QTest::newRow("Label7") << QStringLiteral("Label7") << QStringLiteral("QLabel");
    QTest::newRow("Label8") << QStringLiteral("Label8") << QStringLiteral("QLabel");
    QTest::newRow("DBEdit4") << QStringLiteral("DBEdit4") << QStringLiteral("BoundLineEdit");
    QTest::newRow("DBEdit5") << QStringLiteral("DBEdit5") << QStringLiteral("BoundLineEdit");
    QTest::newRow("DBMemo2") << QStringLiteral("DBMemo2") << QStringLiteral("BoundTextEdit");
    QTest::newRow("DBEdit6") << QStringLiteral("DBEdit6") << QStringLiteral("BoundLineEdit");
    QTest::newRow("Button3") << QStringLiteral("Button3") << QStringLiteral("QPushButton");
    QTest::newRow("Button4") << QStringLiteral("Button4") << QStringLiteral("QPushButton");
    QTest::newRow("DataSource1") << QStringLiteral("DataSource1") << QStringLiteral("Binding");
    QTest::newRow("DataSource2") << QStringLiteral("DataSource2") << QStringLiteral("Binding");
    QTest::newRow("ImageList1") << QStringLiteral("ImageList1") << QStringLiteral("PictureList");
    QTest::newRow("Label9") << QStringLiteral("Label9") << QStringLiteral("QLabel");
    QTest::newRow("Label10") << QStringLiteral("Label10") << QStringLiteral("QLabel");
    QTest::newRow("PopupMenu1") << QStringLiteral("PopupMenu1") << QStringLiteral("QMenu");
    QTest::newRow("Addaffilate1") << QStringLiteral("Addaffilate1") << QStringLiteral("QAction");
    QTest::newRow("Addaffilateprogram1")
        << QStringLiteral("Addaffilateprogram1") << QStringLiteral("QAction");
    QTest::newRow("N1") << QStringLiteral("N1") << QStringLiteral("QAction");
    QTest::newRow("Removeselected1")
        << QStringLiteral("Removeselected1") << QStringLiteral("QAction");
    QTest::newRow("renameAction") << QStringLiteral("renameAction") << QStringLiteral("QAction");
    QTest::newRow("moveToMenu") << QStringLiteral("moveToMenu") << QStringLiteral("QMenu");
    QTest::newRow("findField") << QStringLiteral("findField") << QStringLiteral("FindField");
}

// Each name the window's tools and tests find its controls by is on one
// control of the right kind.
void TestMainWindow::objectNames()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const QList<QObject *> found = m_form->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first()->inherits(qPrintable(kind)), found.first()->metaObject()->className());
}

void TestMainWindow::windowAndTableNames()
{
    MainWindow &f = *m_form;
    // The tables are the catalogue's, which the window is given.
    const std::pair<const char *, QObject *> tables[] = {
        {"affiliatesTable", &f.catalogue().affiliates()},
        {"programsTable", &f.catalogue().programs()},
    };
    for (const auto &[name, table] : tables)
        QCOMPARE(f.catalogue().findChild<QObject *>(QString::fromLatin1(name)), table);
    QCOMPARE(f.objectName(), QStringLiteral("Form1"));
}

void TestMainWindow::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // in its parent's client area

    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 217, 305);
    QTest::newRow("TreeView1") << "TreeView1" << QRect(6, 6, 205, 280);
    QTest::newRow("Label10") << "Label10" << QRect(6, 286, 205, 13);
    QTest::newRow("Panel2") << "Panel2" << QRect(224, 0, 465, 305);
    QTest::newRow("Label9") << "Label9" << QRect(120, 128, 345, 13);
    QTest::newRow("Panel3") << "Panel3" << QRect(224, 0, 465, 305);
    QTest::newRow("Bevel2") << "Bevel2" << QRect(6, 6, 453, 293);
    QTest::newRow("DBEdit1") << "DBEdit1" << QRect(120, 24, 257, 21);
    QTest::newRow("DBEdit5") << "DBEdit5" << QRect(120, 152, 161, 21);
    QTest::newRow("DBMemo1") << "DBMemo1" << QRect(120, 184, 321, 73);
    QTest::newRow("Button1") << "Button1" << QRect(205, 264, 115, 25);
    QTest::newRow("Panel4") << "Panel4" << QRect(224, 0, 465, 305);
    QTest::newRow("DBEdit6") << "DBEdit6" << QRect(136, 24, 305, 21);
    QTest::newRow("DBMemo2") << "DBMemo2" << QRect(24, 80, 417, 177);
    QTest::newRow("Button4") << "Button4" << QRect(328, 264, 113, 25);
}

void TestMainWindow::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(designedPlace(*widget), geometry);
}

void TestMainWindow::grownGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // in its parent's client area

    // The window 301 wider and 185 taller than designed: the tree grows in
    // height, the boxes in width, the notes and codes in both; the labels
    // stay, the buttons keep to the bottom right, the placeholder's caption
    // to the middle.
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 217, 490);
    QTest::newRow("TreeView1") << "TreeView1" << QRect(6, 6, 205, 465);
    QTest::newRow("Label10") << "Label10" << QRect(6, 471, 205, 13);
    QTest::newRow("Panel2") << "Panel2" << QRect(224, 0, 766, 490);
    QTest::newRow("Label9") << "Label9" << QRect(270, 220, 345, 13);
    QTest::newRow("Panel3") << "Panel3" << QRect(224, 0, 766, 490);
    QTest::newRow("Bevel2") << "Bevel2" << QRect(6, 6, 754, 478);
    // An empty place: where it is at the designed size (a label as wide as
    // its caption in the font in use).
    QTest::newRow("Label1") << "Label1" << QRect();
    QTest::newRow("DBEdit1") << "DBEdit1" << QRect(120, 24, 558, 21);
    QTest::newRow("DBEdit2") << "DBEdit2" << QRect(120, 56, 622, 21);
    QTest::newRow("DBEdit5") << "DBEdit5" << QRect(120, 152, 462, 21);
    QTest::newRow("Label4") << "Label4" << QRect();
    QTest::newRow("DBMemo1") << "DBMemo1" << QRect(120, 184, 622, 258);
    QTest::newRow("Button1") << "Button1" << QRect(506, 449, 115, 25);
    QTest::newRow("Button2") << "Button2" << QRect(629, 449, 115, 25);
    QTest::newRow("Panel4") << "Panel4" << QRect(224, 0, 766, 490);
    QTest::newRow("Bevel1") << "Bevel1" << QRect(6, 6, 754, 478);
    QTest::newRow("Label6") << "Label6" << QRect();
    QTest::newRow("DBEdit6") << "DBEdit6" << QRect(136, 24, 606, 21);
    QTest::newRow("DBMemo2") << "DBMemo2" << QRect(24, 80, 718, 362);
    QTest::newRow("Button3") << "Button3" << QRect(509, 449, 113, 25);
    QTest::newRow("Button4") << "Button4" << QRect(629, 449, 113, 25);
}

void TestMainWindow::grownGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // Each pane as it is when it shows.
    control<QFrame>(*m_form, "Panel3")->show();
    control<QFrame>(*m_form, "Panel4")->show();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    if (geometry.isNull())
        geometry = designedPlace(*widget);
    m_form->resize(1000, 500);
    QTRY_COMPARE(designedPlace(*widget), geometry);

    // Back at the designed size, everything is where the design puts it.
    m_form->resize(699, 315);
    QTRY_COMPARE(control<QFrame>(*m_form, "Panel1")->height(), 305);
    QCOMPARE(designedPlace(*control<QFrame>(*m_form, "Panel3")), QRect(224, 0, 465, 305));
    QCOMPARE(control<QPushButton>(*m_form, "Button2")->geometry(), QRect(328, 264, 115, 25));
    QCOMPARE(control<BoundTextEdit>(*m_form, "DBMemo1")->geometry(), QRect(120, 184, 321, 73));
    QCOMPARE(control<QLabel>(*m_form, "Label9")->geometry(), QRect(120, 128, 345, 13));
    QCOMPARE(control<QLabel>(*m_form, "Label10")->geometry(), QRect(6, 286, 205, 13));
}

void TestMainWindow::windowSizeAndTitle()
{
    // The client area holds the 689 x 305 of the controls inside a 5-pixel
    // border; the window grows from there, and no smaller.
    QCOMPARE(m_form->size(), QSize(699, 315));
    QCOMPARE(m_form->minimumSize(), QSize(699, 315));
    QVERIFY(m_form->maximumWidth() > 4000 && m_form->maximumHeight() > 4000);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->resize(300, 200);
    QCOMPARE(m_form->size(), QSize(699, 315));
    QCOMPARE(control<QFrame>(*m_form, "Panel1")->mapTo(m_form.get(), QPoint(0, 0)), QPoint(5, 5));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Orvanta"));
    // The program's own icon, at the desktop's sizes.
    const QList<QSize> sizes = m_form->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)));
}

void TestMainWindow::closeAndReopen()
{
    QVERIFY(m_form->close());
    m_form.reset();
    m_catalogue = std::make_unique<Catalogue>(m_folder->path());
    QVERIFY(openCatalogue(*m_catalogue));
    m_form = std::make_unique<MainWindow>(*m_catalogue);
}

void TestMainWindow::sizeAndPlaceAreRemembered()
{
    // The first start: the designed size, centred on the desktop.
    const QRect desktop = m_form->screen()->availableGeometry();
    QCOMPARE(m_form->geometry().center(), desktop.center());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Larger than designed and elsewhere, on the screen: one larger than
    // the screen comes back fitted onto it.
    const QRect closedAt(40, 30, 740, 480);
    QVERIFY(desktop.contains(closedAt));
    m_form->setGeometry(closedAt);
    QTRY_COMPARE(m_form->geometry(), closedAt);
    closeAndReopen();

    // In the user's settings, not among the program folder's files.
    QVERIFY(QFile::exists(m_userSettings->file()));
    QCOMPARE(m_folder->entries(), (QStringList{QStringLiteral("affilates.dat")}));
    QCOMPARE(m_form->geometry(), closedAt);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_COMPARE(control<QFrame>(*m_form, "Panel3")->width(), 740 - 10 - 224);
}

void TestMainWindow::maximisedIsRemembered()
{
    m_form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->isMaximized());
    closeAndReopen();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->isMaximized());
    // The panes fill what the window has.
    QTRY_COMPARE(control<QFrame>(*m_form, "Panel4")->width(), m_form->width() - 10 - 224);
}

void TestMainWindow::placeOffEveryScreenComesBack()
{
    // A place on a screen that is gone by now (another monitor, another
    // resolution).
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->move(20000, 15000);
    QTRY_COMPARE(m_form->pos(), QPoint(20000, 15000));
    closeAndReopen();

    const QRect desktop = m_form->screen()->availableGeometry();
    QVERIFY2(desktop.intersects(m_form->frameGeometry()),
             qPrintable(QStringLiteral("at %1,%2").arg(m_form->x()).arg(m_form->y())));
    QVERIFY(desktop.contains(m_form->frameGeometry().topLeft()));
    QCOMPARE(m_form->size(), QSize(699, 315));
}

void TestMainWindow::splitterHandleFillsTheGap()
{
    MainWindow &f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QWidget *handle = control<QSplitter>(f, "Splitter1")->handle(1);
    QVERIFY(handle->isVisible());
    QCOMPARE(QRect(handle->mapTo(&f, QPoint(0, 0)) - QPoint(5, 5), handle->size()),
             QRect(217, 0, 7, 305));
    QCOMPARE(handle->cursor().shape(), Qt::SplitHCursor);

    // At the designed size neither column has room to give: a drag either
    // way leaves everything where the design puts it.
    for (const int by : {120, -120}) {
        dragSplitter(*control<QSplitter>(f, "Splitter1"), by);
        QCOMPARE(designedPlace(*control<QFrame>(f, "Panel1")), QRect(0, 0, 217, 305));
        QCOMPARE(treeOf(f)->geometry(), QRect(6, 6, 205, 280));
        QCOMPARE(designedPlace(*control<QFrame>(f, "Panel2")), QRect(224, 0, 465, 305));
    }
}

void TestMainWindow::splitterWidensTheTree_data()
{
    QTest::addColumn<int>("by");        // the handle dragged to the right
    QTest::addColumn<int>("treePanel"); // the tree's panel's width then

    // The window 1,100 pixels wide: its client area is 1,090, of which the
    // panes take all but the tree's 217 and the 7 of the handle.
    QTest::newRow("wider by 200") << 200 << 417;
    QTest::newRow("as far as the panes' designed width") << 5000 << 1090 - 7 - 465;
    QTest::newRow("never narrower than designed") << -100 << 217;
}

void TestMainWindow::splitterWidensTheTree()
{
    QFETCH(int, by);
    QFETCH(int, treePanel);
    MainWindow &f = *m_form;
    control<QFrame>(f, "Panel3")->show();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(1100, 315);
    QTRY_COMPARE(control<QFrame>(f, "Panel3")->width(), 1090 - 224);

    dragSplitter(*control<QSplitter>(f, "Splitter1"), by);
    QCOMPARE(control<QFrame>(f, "Panel1")->width(), treePanel);
    // The tree and its hint widen with their panel; the panes move over and
    // narrow, their boxes with them.
    QCOMPARE(treeOf(f)->geometry(), QRect(6, 6, treePanel - 12, 280));
    QCOMPARE(control<QLabel>(f, "Label10")->geometry(), QRect(6, 286, treePanel - 12, 13));
    const int panes = 1090 - treePanel - 7;
    for (const QFrame *pane :
         {control<QFrame>(f, "Panel2"), control<QFrame>(f, "Panel3"), control<QFrame>(f, "Panel4")})
        QCOMPARE(designedPlace(*pane), QRect(treePanel + 7, 0, panes, 305));
    QCOMPARE(control<BoundLineEdit>(f, "DBEdit2")->geometry(),
             QRect(120, 56, 321 + panes - 465, 21));
    QCOMPARE(control<QPushButton>(f, "Button2")->geometry(),
             QRect(328 + panes - 465, 264, 115, 25));
}

void TestMainWindow::narrowerWindowNarrowsTheWidenedTree()
{
    MainWindow &f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(1100, 315);
    QTRY_COMPARE(control<QFrame>(f, "Panel2")->width(), 1090 - 224);
    dragSplitter(*control<QSplitter>(f, "Splitter1"), 400);
    QCOMPARE(control<QFrame>(f, "Panel1")->width(), 617);

    // The panes keep their designed width; the tree gives up what the
    // window loses beyond it.
    f.resize(900, 315);
    QTRY_COMPARE(control<QFrame>(f, "Panel1")->width(), 890 - 7 - 465);
    QCOMPARE(control<QFrame>(f, "Panel2")->width(), 465);

    // Back at the designed size, everything is where the design puts it.
    f.resize(699, 315);
    QTRY_COMPARE(control<QFrame>(f, "Panel1")->width(), 217);
    QCOMPARE(treeOf(f)->geometry(), QRect(6, 6, 205, 280));
    QCOMPARE(designedPlace(*control<QFrame>(f, "Panel2")), QRect(224, 0, 465, 305));
    QCOMPARE(control<QLabel>(f, "Label9")->geometry(), QRect(120, 128, 345, 13));
}

void TestMainWindow::widenedTreeShowsLongCaptionsWhole()
{
    MainWindow &f = *m_form;
    CatalogueModel &nodes = treeOf(f)->nodes();
    const QString caption =
        QStringLiteral("An affiliate with a caption far wider than the tree as designed");
    CatalogueNode *node = nodes.addChild(nodes.root(), caption);
    treeOf(f)->expand(nodes.root());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Cut at the designed width: the whole caption is only in its tooltip.
    QCOMPARE(toolTipAt(treeOf(f)->viewport(), centreOf(*treeOf(f), node)), caption);

    f.resize(1100, 315);
    QTRY_COMPARE(control<QFrame>(f, "Panel2")->width(), 1090 - 224);
    dragSplitter(*control<QSplitter>(f, "Splitter1"), 300);
    QCOMPARE(treeOf(f)->width(), 517 - 12);
    QCOMPARE(toolTipAt(treeOf(f)->viewport(), centreOf(*treeOf(f), node)), QString());
}

void TestMainWindow::splitterPlaceIsRemembered_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

void TestMainWindow::splitterPlaceIsRemembered()
{
    QFETCH(bool, maximised);
    if (maximised) {
        m_form->showMaximized();
        // As wide as the screen, wider than designed.
        QTRY_VERIFY(m_form->width() > 699);
    } else {
        m_form->show();
        // Wider than designed, on the screen.
        m_form->setGeometry(40, 30, 750, 480);
        QVERIFY(m_form->screen()->availableGeometry().contains(m_form->geometry()));
    }
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_COMPARE(control<QFrame>(*m_form, "Panel2")->width(), m_form->width() - 10 - 224);
    dragSplitter(*control<QSplitter>(*m_form, "Splitter1"), 50);
    QCOMPARE(control<QFrame>(*m_form, "Panel1")->width(), 267);
    const QRect closedAt = m_form->geometry();
    closeAndReopen();

    // With the window's size and place, in the user's settings.
    QVERIFY(QSettings(m_userSettings->file(), QSettings::IniFormat)
                .contains(QStringLiteral("MainWindow/splitter")));
    QCOMPARE(m_folder->entries(), (QStringList{QStringLiteral("affilates.dat")}));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_COMPARE(m_form->geometry(), closedAt);
    QCOMPARE(m_form->isMaximized(), maximised);
    QTRY_COMPARE(control<QFrame>(*m_form, "Panel1")->width(), 267);
    QCOMPARE(designedPlace(*control<QFrame>(*m_form, "Panel2")),
             QRect(274, 0, closedAt.width() - 10 - 274, closedAt.height() - 10));
}

void TestMainWindow::panesAtStart()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(control<QFrame>(*m_form, "Panel2")->isVisible());
    QVERIFY(!control<QFrame>(*m_form, "Panel3")->isVisible());
    QVERIFY(!control<QFrame>(*m_form, "Panel4")->isVisible());
    QCOMPARE(control<QLabel>(*m_form, "Label9")->text(),
             QStringLiteral("Nothing selected or affilate not found"));
    // The name boxes show the name and take no typing, nor the focus.
    for (const QLineEdit *name :
         {control<BoundLineEdit>(*m_form, "DBEdit1"), control<BoundLineEdit>(*m_form, "DBEdit6")}) {
        QVERIFY(name->isEnabled());
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->focusPolicy(), Qt::NoFocus);
    }
    // The find field shows only while it is used; the tree's rows fill it.
    QVERIFY(control<FindField>(*m_form, "findField")->isHidden());
    QCOMPARE(treeOf(*m_form)->viewport()->geometry(), treeOf(*m_form)->contentsRect());
    QCOMPARE(control<BoundLineEdit>(*m_form, "DBEdit2")->column(), QStringLiteral("mainurl"));
    QCOMPARE(control<Binding>(*m_form, "DataSource1")->table(), &m_form->catalogue().affiliates());
    QCOMPARE(control<Binding>(*m_form, "DataSource2")->table(), &m_form->catalogue().programs());
    QCOMPARE(m_form->catalogue().affiliates().tableName(), QStringLiteral("affilates"));
    QCOMPARE(m_form->catalogue().programs().tableName(), QStringLiteral("program"));
}

// Tab goes through the affiliate pane in its tab order (the disabled name box
// left out) and from its last box on to the tree.
void TestMainWindow::tabOrderOfTheAffiliatePane()
{
    MainWindow &f = *m_form;
    control<QFrame>(f, "Panel2")->hide();
    control<QFrame>(f, "Panel3")->show();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    control<BoundLineEdit>(f, "DBEdit2")->setFocus();
    QCOMPARE(QApplication::focusWidget(), control<BoundLineEdit>(f, "DBEdit2"));
    const QList<QWidget *> expected{control<BoundLineEdit>(f, "DBEdit3"),
                                    control<BoundTextEdit>(f, "DBMemo1"),
                                    control<QPushButton>(f, "Button1"),
                                    control<QPushButton>(f, "Button2"),
                                    control<BoundLineEdit>(f, "DBEdit4"),
                                    control<BoundLineEdit>(f, "DBEdit5"),
                                    treeOf(f),
                                    control<BoundLineEdit>(f, "DBEdit2")};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestMainWindow::labelsNameTheirBoxes()
{
    MainWindow &f = *m_form;
    const std::pair<QLabel *, QWidget *> pairs[] = {
        {control<QLabel>(f, "Label1"), control<BoundLineEdit>(f, "DBEdit1")},
        {control<QLabel>(f, "Label2"), control<BoundLineEdit>(f, "DBEdit2")},
        {control<QLabel>(f, "Label3"), control<BoundLineEdit>(f, "DBEdit3")},
        {control<QLabel>(f, "Label7"), control<BoundLineEdit>(f, "DBEdit4")},
        {control<QLabel>(f, "Label8"), control<BoundLineEdit>(f, "DBEdit5")},
        {control<QLabel>(f, "Label4"), control<BoundTextEdit>(f, "DBMemo1")},
        {control<QLabel>(f, "Label5"), control<BoundLineEdit>(f, "DBEdit6")},
        {control<QLabel>(f, "Label6"), control<BoundTextEdit>(f, "DBMemo2")},
    };
    for (const auto &[label, box] : pairs) {
        QCOMPARE(label->buddy(), box);
        // Which names the box for a screen reader too.
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
                 label->text());
    }
}

void TestMainWindow::popupMenu()
{
    MainWindow &f = *m_form;
    // The design's items first, always there and enabled; then the ones
    // beyond it, shown when they apply (the tests of renaming, moving and
    // undoing say when).
    QCOMPARE(control<QMenu>(f, "PopupMenu1")->actions(),
             (QList<QAction *>{
                 control<QAction>(f, "Addaffilate1"), control<QAction>(f, "Addaffilateprogram1"),
                 control<QAction>(f, "N1"), control<QAction>(f, "Removeselected1"),
                 control<QAction>(f, "renameAction"), control<QMenu>(f, "moveToMenu")->menuAction(),
                 control<QAction>(f, "undoAction"), control<QAction>(f, "redoAction"),
                 control<QAction>(f, "dataSeparator"), control<QAction>(f, "importAction"),
                 control<QAction>(f, "importCatalogueAction"), control<QAction>(f, "exportAction"),
                 control<QAction>(f, "backUpAction")}));
    QVERIFY(control<QAction>(f, "dataSeparator")->isSeparator());
    QCOMPARE(control<QAction>(f, "importAction")->text(), QStringLiteral("Import..."));
    QCOMPARE(control<QAction>(f, "importCatalogueAction")->text(),
             QStringLiteral("Import catalogue..."));
    QCOMPARE(control<QAction>(f, "exportAction")->text(), QStringLiteral("Export..."));
    QCOMPARE(control<QAction>(f, "backUpAction")->text(), QStringLiteral("Back up..."));
    QCOMPARE(control<QAction>(f, "Addaffilate1")->text(), QStringLiteral("Add affilate"));
    QCOMPARE(control<QAction>(f, "Addaffilateprogram1")->text(),
             QStringLiteral("Add affilate program"));
    QVERIFY(control<QAction>(f, "N1")->isSeparator());
    QCOMPARE(control<QAction>(f, "Removeselected1")->text(), QStringLiteral("Remove selected"));
    for (QAction *item : control<QMenu>(f, "PopupMenu1")->actions().first(4))
        QVERIFY(item->isEnabled() && item->isVisible());
    QCOMPARE(control<QAction>(f, "renameAction")->text(), QStringLiteral("Rename"));
    QCOMPARE(control<QAction>(f, "renameAction")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(control<QMenu>(f, "moveToMenu")->title(), QStringLiteral("Move to..."));
    QVERIFY(control<QAction>(f, "dataSeparator")->isSeparator());
    QCOMPARE(control<QAction>(f, "importAction")->text(), QStringLiteral("Import..."));
    QCOMPARE(control<QAction>(f, "importCatalogueAction")->text(),
             QStringLiteral("Import catalogue..."));
    const QAction *undo = control<QAction>(f, "undoAction");
    const QAction *redo = control<QAction>(f, "redoAction");
    QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QCOMPARE(redo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // Nothing done yet: nothing to name.
    QVERIFY(!undo->isVisible() && !redo->isVisible());
}

// The program makes the add dialogs once the window has painted; an item
// chosen before then asks for them and opens its dialog once they are given.
void TestMainWindow::addDialogsAskedForWhenNotGiven()
{
    MainWindow &f = *m_form;
    std::optional<AddAffiliateDialog> addAffiliate;
    std::optional<AddProgramDialog> addProgram;
    QSignalSpy wanted(&f, &MainWindow::addDialogsWanted);
    // Nobody answers: nothing opens, and nothing breaks.
    control<QAction>(f, "Addaffilate1")->trigger();
    QCOMPARE(wanted.size(), 1);

    connect(&f, &MainWindow::addDialogsWanted, this, [&] {
        addAffiliate.emplace(*m_catalogue);
        addProgram.emplace(*m_catalogue);
        f.setAddDialogs(*addAffiliate, *addProgram);
    });
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    control<QAction>(f, "Addaffilate1")->trigger();
    QCOMPARE(wanted.size(), 2);
    QVERIFY(addAffiliate && addAffiliate->isVisible());
    QVERIFY(!addProgram->isVisible());
    // Given once, they are not asked for again.
    addAffiliate->close();
    control<QAction>(f, "Addaffilateprogram1")->trigger();
    QCOMPARE(wanted.size(), 2);
    QVERIFY(addProgram->isVisible());
    addProgram->close();
}

// Once, after the whole first frame, however often the window paints again.
void TestMainWindow::firstPaintedOnce()
{
    MainWindow &f = *m_form;
    QSignalSpy painted(&f, &MainWindow::firstPainted);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_COMPARE(painted.size(), 1);
    f.repaint();
    f.hide();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(50);
    QCOMPARE(painted.size(), 1);
}

void TestMainWindow::rightClickOpensTheMenuAndKeepsTheSelection()
{
    MainWindow &f = *m_form;
    CatalogueModel &nodes = treeOf(f)->nodes();
    CatalogueNode *root = nodes.root();
    CatalogueNode *shop = nodes.addChild(root, QStringLiteral("ShopA"));
    treeOf(f)->expand(root);
    treeOf(f)->setSelected(root);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    QWidget *viewport = treeOf(f)->viewport();
    const QPoint onShop = treeOf(f)->visualRect(nodes.indexOf(shop)).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, onShop);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onShop, viewport->mapToGlobal(onShop));
    QApplication::sendEvent(viewport, &menuEvent);

    QTRY_VERIFY(control<QMenu>(f, "PopupMenu1")->isVisible());
    QCOMPARE(treeOf(f)->selected(), root);
    QCOMPARE(treeOf(f)->currentIndex(), nodes.indexOf(root));
    control<QMenu>(f, "PopupMenu1")->close();
}

void TestMainWindow::pictures_data()
{
    QTest::addColumn<qreal>("ratio"); // the screen's device pixel ratio
    QTest::newRow("100%") << 1.0;
    QTest::newRow("150%") << 1.5;
    QTest::newRow("200%") << 2.0;
}

// Each picture is drawn for the screen it shows on, in its own pixels: at
// 150% and 200% a picture of 16 x 16 points, not 16 x 16 pixels enlarged.
void TestMainWindow::pictures()
{
    QFETCH(qreal, ratio);
    const PictureList &pictures = *control<PictureList>(*m_form, "ImageList1");
    QCOMPARE(pictures.count(), 4);
    const std::vector<QIcon> icons = pictures.nodeIcons();
    auto pixmapOf = [&](const QIcon &icon, QIcon::Mode mode = QIcon::Normal) {
        return icon.pixmap(QSize(16, 16), ratio, mode);
    };
    const QImage triangle = pixmapOf(pictures.picture(0)).toImage();
    for (int i = 0; i < pictures.count(); ++i) {
        const QPixmap pixmap = pixmapOf(pictures.picture(i));
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const QImage image = pixmap.toImage();
        QCOMPARE(image.size(), QSize(16, 16) * ratio);
        QVERIFY(image.hasAlphaChannel());
        for (int j = 0; j < i; ++j)
            QVERIFY(image != pixmapOf(pictures.picture(j)).toImage());
        if (ratio > 1) {
            const QImage small = pictures.picture(i).pixmap(QSize(16, 16), 1.0).toImage();
            QVERIFY2(small.scaled(image.size()) != image, "enlarged from 16 x 16 pixels");
        }
        // Unselected, a node shows its own picture; selected, the triangle.
        const QIcon &icon = icons[static_cast<size_t>(i)];
        QCOMPARE(pixmapOf(icon).toImage(), image);
        QCOMPARE(pixmapOf(icon, QIcon::Selected).toImage(), triangle);
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
