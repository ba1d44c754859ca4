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
    void objectNames();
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

void TestMainWindow::objectNames()
{
    MainWindow &f = *m_form;
    const std::pair<const char *, QObject *> members[] = {
        {"Panel1", f.treePanel},
        {"TreeView1", f.tree},
        {"Panel2", f.placeholderPane},
        {"Panel3", f.affiliatePane},
        {"Panel4", f.programPane},
        {"Bevel1", f.programFrame},
        {"Bevel2", f.affiliateFrame},
        {"Label1", f.affiliateNameLabel},
        {"DBEdit1", f.affiliateNameEdit},
        {"Label2", f.mainUrlLabel},
        {"DBEdit2", f.mainUrlEdit},
        {"Label3", f.loginUrlLabel},
        {"DBEdit3", f.loginUrlEdit},
        {"Label4", f.affiliateNotesLabel},
        {"DBMemo1", f.affiliateNotesEdit},
        {"Button1", f.deleteAffiliateButton},
        {"Button2", f.saveAffiliateButton},
        {"Label5", f.programNameLabel},
        {"Label6", f.codesLabel},
        {"Label7", f.usernameLabel},
        {"Label8", f.passwordLabel},
        {"DBEdit4", f.usernameEdit},
        {"DBEdit5", f.passwordEdit},
        {"DBMemo2", f.codesEdit},
        {"DBEdit6", f.programNameEdit},
        {"Button3", f.deleteProgramButton},
        {"Button4", f.saveProgramButton},
        {"DataSource1", f.affiliateBinding},
        {"DataSource2", f.programBinding},
        {"ImageList1", f.nodePictures},
        {"Label9", f.placeholderLabel},
        {"Label10", f.treeHint},
        {"PopupMenu1", f.treeMenu},
        {"Addaffilate1", f.addAffiliateAction},
        {"Addaffilateprogram1", f.addProgramAction},
        {"N1", f.menuSeparator},
        {"Removeselected1", f.removeSelectedAction},
    };
    for (const auto &[name, object] : members) {
        QVERIFY2(object, name);
        QCOMPARE(f.findChild<QObject *>(QString::fromLatin1(name)), object);
    }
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
    m_form->affiliatePane->show();
    m_form->programPane->show();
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
    QTRY_COMPARE(m_form->treePanel->height(), 305);
    QCOMPARE(designedPlace(*m_form->affiliatePane), QRect(224, 0, 465, 305));
    QCOMPARE(m_form->saveAffiliateButton->geometry(), QRect(328, 264, 115, 25));
    QCOMPARE(m_form->affiliateNotesEdit->geometry(), QRect(120, 184, 321, 73));
    QCOMPARE(m_form->placeholderLabel->geometry(), QRect(120, 128, 345, 13));
    QCOMPARE(m_form->treeHint->geometry(), QRect(6, 286, 205, 13));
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
    QCOMPARE(m_form->treePanel->mapTo(m_form.get(), QPoint(0, 0)), QPoint(5, 5));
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
    QTRY_COMPARE(m_form->affiliatePane->width(), 740 - 10 - 224);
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
    QTRY_COMPARE(m_form->programPane->width(), m_form->width() - 10 - 224);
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
    const QWidget *handle = f.treeSplitter->handle(1);
    QVERIFY(handle->isVisible());
    QCOMPARE(QRect(handle->mapTo(&f, QPoint(0, 0)) - QPoint(5, 5), handle->size()),
             QRect(217, 0, 7, 305));
    QCOMPARE(handle->cursor().shape(), Qt::SplitHCursor);

    // At the designed size neither column has room to give: a drag either
    // way leaves everything where the design puts it.
    for (const int by : {120, -120}) {
        dragSplitter(*f.treeSplitter, by);
        QCOMPARE(designedPlace(*f.treePanel), QRect(0, 0, 217, 305));
        QCOMPARE(f.tree->geometry(), QRect(6, 6, 205, 280));
        QCOMPARE(designedPlace(*f.placeholderPane), QRect(224, 0, 465, 305));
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
    f.affiliatePane->show();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(1100, 315);
    QTRY_COMPARE(f.affiliatePane->width(), 1090 - 224);

    dragSplitter(*f.treeSplitter, by);
    QCOMPARE(f.treePanel->width(), treePanel);
    // The tree and its hint widen with their panel; the panes move over and
    // narrow, their boxes with them.
    QCOMPARE(f.tree->geometry(), QRect(6, 6, treePanel - 12, 280));
    QCOMPARE(f.treeHint->geometry(), QRect(6, 286, treePanel - 12, 13));
    const int panes = 1090 - treePanel - 7;
    for (const QFrame *pane : {f.placeholderPane, f.affiliatePane, f.programPane})
        QCOMPARE(designedPlace(*pane), QRect(treePanel + 7, 0, panes, 305));
    QCOMPARE(f.mainUrlEdit->geometry(), QRect(120, 56, 321 + panes - 465, 21));
    QCOMPARE(f.saveAffiliateButton->geometry(), QRect(328 + panes - 465, 264, 115, 25));
}

void TestMainWindow::narrowerWindowNarrowsTheWidenedTree()
{
    MainWindow &f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(1100, 315);
    QTRY_COMPARE(f.placeholderPane->width(), 1090 - 224);
    dragSplitter(*f.treeSplitter, 400);
    QCOMPARE(f.treePanel->width(), 617);

    // The panes keep their designed width; the tree gives up what the
    // window loses beyond it.
    f.resize(900, 315);
    QTRY_COMPARE(f.treePanel->width(), 890 - 7 - 465);
    QCOMPARE(f.placeholderPane->width(), 465);

    // Back at the designed size, everything is where the design puts it.
    f.resize(699, 315);
    QTRY_COMPARE(f.treePanel->width(), 217);
    QCOMPARE(f.tree->geometry(), QRect(6, 6, 205, 280));
    QCOMPARE(designedPlace(*f.placeholderPane), QRect(224, 0, 465, 305));
    QCOMPARE(f.placeholderLabel->geometry(), QRect(120, 128, 345, 13));
}

void TestMainWindow::widenedTreeShowsLongCaptionsWhole()
{
    MainWindow &f = *m_form;
    CatalogueModel &nodes = f.tree->nodes();
    const QString caption =
        QStringLiteral("An affiliate with a caption far wider than the tree as designed");
    CatalogueNode *node = nodes.addChild(nodes.root(), caption);
    f.tree->expand(nodes.root());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Cut at the designed width: the whole caption is only in its tooltip.
    QCOMPARE(toolTipAt(f.tree->viewport(), centreOf(*f.tree, node)), caption);

    f.resize(1100, 315);
    QTRY_COMPARE(f.placeholderPane->width(), 1090 - 224);
    dragSplitter(*f.treeSplitter, 300);
    QCOMPARE(f.tree->width(), 517 - 12);
    QCOMPARE(toolTipAt(f.tree->viewport(), centreOf(*f.tree, node)), QString());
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
    QTRY_COMPARE(m_form->placeholderPane->width(), m_form->width() - 10 - 224);
    dragSplitter(*m_form->treeSplitter, 50);
    QCOMPARE(m_form->treePanel->width(), 267);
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
    QTRY_COMPARE(m_form->treePanel->width(), 267);
    QCOMPARE(designedPlace(*m_form->placeholderPane),
             QRect(274, 0, closedAt.width() - 10 - 274, closedAt.height() - 10));
}

void TestMainWindow::panesAtStart()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_form->placeholderPane->isVisible());
    QVERIFY(!m_form->affiliatePane->isVisible());
    QVERIFY(!m_form->programPane->isVisible());
    QCOMPARE(m_form->placeholderLabel->text(),
             QStringLiteral("Nothing selected or affilate not found"));
    // The name boxes show the name and take no typing, nor the focus.
    for (const QLineEdit *name : {m_form->affiliateNameEdit, m_form->programNameEdit}) {
        QVERIFY(name->isEnabled());
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->focusPolicy(), Qt::NoFocus);
    }
    // The find field shows only while it is used; the tree's rows fill it.
    QVERIFY(m_form->findField->isHidden());
    QCOMPARE(m_form->tree->viewport()->geometry(), m_form->tree->contentsRect());
    QCOMPARE(m_form->mainUrlEdit->dataField(), QStringLiteral("mainurl"));
    QCOMPARE(m_form->affiliateBinding->table(), &m_form->catalogue().affiliates());
    QCOMPARE(m_form->programBinding->table(), &m_form->catalogue().programs());
    QCOMPARE(m_form->catalogue().affiliates().tableName(), QStringLiteral("affilates"));
    QCOMPARE(m_form->catalogue().programs().tableName(), QStringLiteral("program"));
}

// Tab goes through the affiliate pane in its tab order (the disabled name box
// left out) and from its last box on to the tree.
void TestMainWindow::tabOrderOfTheAffiliatePane()
{
    MainWindow &f = *m_form;
    f.placeholderPane->hide();
    f.affiliatePane->show();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    f.mainUrlEdit->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.mainUrlEdit);
    const QList<QWidget *> expected{f.loginUrlEdit,
                                    f.affiliateNotesEdit,
                                    f.deleteAffiliateButton,
                                    f.saveAffiliateButton,
                                    f.usernameEdit,
                                    f.passwordEdit,
                                    f.tree,
                                    f.mainUrlEdit};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestMainWindow::labelsNameTheirBoxes()
{
    MainWindow &f = *m_form;
    const std::pair<QLabel *, QWidget *> pairs[] = {
        {f.affiliateNameLabel, f.affiliateNameEdit}, {f.mainUrlLabel, f.mainUrlEdit},
        {f.loginUrlLabel, f.loginUrlEdit},           {f.usernameLabel, f.usernameEdit},
        {f.passwordLabel, f.passwordEdit},           {f.affiliateNotesLabel, f.affiliateNotesEdit},
        {f.programNameLabel, f.programNameEdit},     {f.codesLabel, f.codesEdit},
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
    QCOMPARE(f.treeMenu->actions(),
             (QList<QAction *>{f.addAffiliateAction, f.addProgramAction, f.menuSeparator,
                               f.removeSelectedAction, f.renameAction, f.moveToMenu->menuAction(),
                               f.findChild<QAction *>(QStringLiteral("undoAction")),
                               f.findChild<QAction *>(QStringLiteral("redoAction"))}));
    QCOMPARE(f.addAffiliateAction->text(), QStringLiteral("Add affilate"));
    QCOMPARE(f.addProgramAction->text(), QStringLiteral("Add affilate program"));
    QVERIFY(f.menuSeparator->isSeparator());
    QCOMPARE(f.removeSelectedAction->text(), QStringLiteral("Remove selected"));
    for (QAction *item : f.treeMenu->actions().first(4))
        QVERIFY(item->isEnabled() && item->isVisible());
    QCOMPARE(f.renameAction->text(), QStringLiteral("Rename"));
    QCOMPARE(f.renameAction->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(f.moveToMenu->title(), QStringLiteral("Move to..."));
    const QAction *undo = f.findChild<QAction *>(QStringLiteral("undoAction"));
    const QAction *redo = f.findChild<QAction *>(QStringLiteral("redoAction"));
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
    f.addAffiliateAction->trigger();
    QCOMPARE(wanted.size(), 1);

    connect(&f, &MainWindow::addDialogsWanted, this, [&] {
        addAffiliate.emplace(*m_catalogue);
        addProgram.emplace(*m_catalogue);
        f.setAddDialogs(*addAffiliate, *addProgram);
    });
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.addAffiliateAction->trigger();
    QCOMPARE(wanted.size(), 2);
    QVERIFY(addAffiliate && addAffiliate->isVisible());
    QVERIFY(!addProgram->isVisible());
    // Given once, they are not asked for again.
    addAffiliate->close();
    f.addProgramAction->trigger();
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
    CatalogueModel &nodes = f.tree->nodes();
    CatalogueNode *root = nodes.root();
    CatalogueNode *shop = nodes.addChild(root, QStringLiteral("ShopA"));
    f.tree->expand(root);
    f.tree->setSelected(root);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    QWidget *viewport = f.tree->viewport();
    const QPoint onShop = f.tree->visualRect(nodes.indexOf(shop)).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, onShop);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onShop, viewport->mapToGlobal(onShop));
    QApplication::sendEvent(viewport, &menuEvent);

    QTRY_VERIFY(f.treeMenu->isVisible());
    QCOMPARE(f.tree->selected(), root);
    QCOMPARE(f.tree->currentIndex(), nodes.indexOf(root));
    f.treeMenu->close();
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
    const PictureList &pictures = *m_form->nodePictures;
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
