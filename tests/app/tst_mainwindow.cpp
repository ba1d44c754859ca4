// The main window as designed: names, places, tab order, labels, popup menu
// and pictures.
#include "DataAware.h"
#include "FlatLook.h"
#include "Messages.h"
#include "Paths.h"
#include "PictureList.h"
#include "ProgramFolder.h"
#include "TADOTable.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "Unit1.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void objectNames();
    void geometry_data();
    void geometry();
    void windowSizeAndTitle();
    void panesAtStart();
    void tabOrderOfTheAffiliatePane();
    void labelsNameTheirBoxes();
    void popupMenu();
    void rightClickOpensTheMenuAndKeepsTheSelection();
    void pictures();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TForm1> m_form;
};

void TestMainWindow::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    setProgramFolderForTests(m_folder->path());
    setMessageHook([](MessageKind, const QString &, const QString &text) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    });
    m_form = std::make_unique<TForm1>();
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    setMessageHook({});
    setProgramFolderForTests({});
    m_folder.reset();
}

void TestMainWindow::objectNames()
{
    TForm1 &f = *m_form;
    const std::pair<const char *, QObject *> members[] = {
        {"Panel1", f.Panel1},
        {"TreeView1", f.TreeView1},
        {"Panel2", f.Panel2},
        {"Panel3", f.Panel3},
        {"Panel4", f.Panel4},
        {"Bevel1", f.Bevel1},
        {"Bevel2", f.Bevel2},
        {"Label1", f.Label1},
        {"DBEdit1", f.DBEdit1},
        {"Label2", f.Label2},
        {"DBEdit2", f.DBEdit2},
        {"Label3", f.Label3},
        {"DBEdit3", f.DBEdit3},
        {"Label4", f.Label4},
        {"DBMemo1", f.DBMemo1},
        {"Button1", f.Button1},
        {"Button2", f.Button2},
        {"Label5", f.Label5},
        {"Label6", f.Label6},
        {"Label7", f.Label7},
        {"Label8", f.Label8},
        {"DBEdit4", f.DBEdit4},
        {"DBEdit5", f.DBEdit5},
        {"DBMemo2", f.DBMemo2},
        {"DBEdit6", f.DBEdit6},
        {"Button3", f.Button3},
        {"Button4", f.Button4},
        {"DataSource1", f.DataSource1},
        {"DataSource2", f.DataSource2},
        {"ADOTable1", f.ADOTable1},
        {"ADOTable2", f.ADOTable2},
        {"ImageList1", f.ImageList1},
        {"Label9", f.Label9},
        {"Label10", f.Label10},
        {"PopupMenu1", f.PopupMenu1},
        {"Addaffilate1", f.Addaffilate1},
        {"Addaffilateprogram1", f.Addaffilateprogram1},
        {"N1", f.N1},
        {"Removeselected1", f.Removeselected1},
        {"XPMenu1", f.XPMenu1},
    };
    for (const auto &[name, object] : members) {
        QVERIFY2(object, name);
        QCOMPARE(f.findChild<QObject *>(QString::fromLatin1(name)), object);
    }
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
    QCOMPARE(widget->geometry(), geometry);
}

void TestMainWindow::windowSizeAndTitle()
{
    // The client area holds the 689 x 305 of the controls inside a 5-pixel
    // border, and cannot be resized.
    QCOMPARE(m_form->size(), QSize(699, 315));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QCOMPARE(m_form->Panel1->mapTo(m_form.get(), QPoint(0, 0)), QPoint(5, 5));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Orvanta"));
}

void TestMainWindow::panesAtStart()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_form->Panel2->isVisible());
    QVERIFY(!m_form->Panel3->isVisible());
    QVERIFY(!m_form->Panel4->isVisible());
    QCOMPARE(m_form->Label9->text(), QStringLiteral("Nothing selected or affilate not found"));
    QVERIFY(!m_form->DBEdit1->isEnabled());
    QVERIFY(!m_form->DBEdit6->isEnabled());
    QCOMPARE(m_form->DBEdit2->dataField(), QStringLiteral("mainurl"));
    QCOMPARE(m_form->DataSource1->dataSet(), m_form->ADOTable1);
    QCOMPARE(m_form->DataSource2->dataSet(), m_form->ADOTable2);
    QCOMPARE(m_form->ADOTable1->tableName(), QStringLiteral("affilates"));
    QCOMPARE(m_form->ADOTable2->tableName(), QStringLiteral("program"));
}

// Tab goes through the affiliate pane in its tab order (the disabled name box
// left out) and from its last box on to the tree.
void TestMainWindow::tabOrderOfTheAffiliatePane()
{
    TForm1 &f = *m_form;
    f.Panel2->hide();
    f.Panel3->show();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    f.DBEdit2->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.DBEdit2);
    const QList<QWidget *> expected{f.DBEdit3, f.DBMemo1, f.Button1,   f.Button2,
                                    f.DBEdit4, f.DBEdit5, f.TreeView1, f.DBEdit2};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestMainWindow::labelsNameTheirBoxes()
{
    TForm1 &f = *m_form;
    const std::pair<QLabel *, QWidget *> pairs[] = {
        {f.Label1, f.DBEdit1}, {f.Label2, f.DBEdit2}, {f.Label3, f.DBEdit3}, {f.Label7, f.DBEdit4},
        {f.Label8, f.DBEdit5}, {f.Label4, f.DBMemo1}, {f.Label5, f.DBEdit6}, {f.Label6, f.DBMemo2},
    };
    for (const auto &[label, box] : pairs)
        QCOMPARE(label->buddy(), box);
}

void TestMainWindow::popupMenu()
{
    TForm1 &f = *m_form;
    QCOMPARE(f.PopupMenu1->actions(),
             (QList<QAction *>{f.Addaffilate1, f.Addaffilateprogram1, f.N1, f.Removeselected1}));
    QCOMPARE(f.Addaffilate1->text(), QStringLiteral("Add affilate"));
    QCOMPARE(f.Addaffilateprogram1->text(), QStringLiteral("Add affilate program"));
    QVERIFY(f.N1->isSeparator());
    QCOMPARE(f.Removeselected1->text(), QStringLiteral("Remove selected"));
    for (QAction *item : f.PopupMenu1->actions())
        QVERIFY(item->isEnabled());
}

void TestMainWindow::rightClickOpensTheMenuAndKeepsTheSelection()
{
    TForm1 &f = *m_form;
    TTreeNodes &nodes = f.TreeView1->items();
    TTreeNode *root = nodes.nodeAt(0);
    TTreeNode *shop = nodes.addChild(root, QStringLiteral("ShopA"));
    f.TreeView1->expand(root);
    f.TreeView1->setSelected(root);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    QWidget *viewport = f.TreeView1->viewport();
    const QPoint onShop = f.TreeView1->visualRect(nodes.indexOf(shop)).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, onShop);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onShop, viewport->mapToGlobal(onShop));
    QApplication::sendEvent(viewport, &menuEvent);

    QTRY_VERIFY(f.PopupMenu1->isVisible());
    QCOMPARE(f.TreeView1->selected(), root);
    QCOMPARE(f.TreeView1->currentIndex(), nodes.indexOf(root));
    f.PopupMenu1->close();
}

void TestMainWindow::pictures()
{
    const PictureList &pictures = *m_form->ImageList1;
    QCOMPARE(pictures.count(), 4);
    const std::vector<QIcon> icons = pictures.nodeIcons();
    for (int i = 0; i < pictures.count(); ++i) {
        const QImage image = pictures.picture(i).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(image.hasAlphaChannel());
        for (int j = 0; j < i; ++j)
            QVERIFY(image != pictures.picture(j).toImage());
        // Unselected, a node shows its own picture; selected, the triangle.
        const QIcon &icon = icons[static_cast<size_t>(i)];
        QCOMPARE(icon.pixmap(16, QIcon::Normal).toImage(), image);
        QCOMPARE(icon.pixmap(16, QIcon::Selected).toImage(), pictures.picture(0).toImage());
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
