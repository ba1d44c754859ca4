// The tree control: when it reports a click and when a change of selection,
// what a right press leaves alone, the popup menu opened from the keyboard,
// the neighbour chosen after a deletion, the selection shown only with the
// focus, the tooltip of a cut caption, and the connecting lines.
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "widgets/Contrast.h"
#include "window/CatalogueView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestTreeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void leftClickOnANode();
    void leftClickOnEmptySpace();
    void leftClickOnAnExpandButton();
    void collapseHidingTheSelectionSelectsTheCollapsedNode_data();
    void collapseHidingTheSelectionSelectsTheCollapsedNode();
    void keysGoOnFromTheCollapsedNode();
    void doubleClickGivesOneClick();
    void releaseOutsideGivesAChange();
    void rightPressLeavesTheSelection();
    void selectionStaysMarkedWhileTheMenuIsOpen();
    void keyboardOpensTheMenuAtTheSelectedNode_data();
    void keyboardOpensTheMenuAtTheSelectedNode();
    void keyboardSelectionGivesAChange();
    void focusAloneSelectsNothing();
    void setSelectedIsSilent();
    void removingTheSelectedNodeIsSilent();
    void selectionShowsPalerWithoutTheFocus();
    void selectionShowsWhileAFieldOverTheTreeHasTheFocus();
    void cutCaptionShowsWholeInItsTooltip_data();
    void cutCaptionShowsWholeInItsTooltip();
    void connectingLines();

private:
    CatalogueNode *called(const QString &caption) const;
    QPoint centreOf(CatalogueNode *node) const;
    void clickExpandButtonOf(CatalogueNode *node);
    QColor pixelAt(const QPoint &pos) const;

    std::unique_ptr<CatalogueModel> m_nodes;
    std::unique_ptr<QItemSelectionModel> m_selection;
    std::unique_ptr<CatalogueView> m_tree;
    std::unique_ptr<QSignalSpy> m_clicks;
    std::unique_ptr<QSignalSpy> m_changes;
    // My Affilates > (ShopA > PlanA, PlanB), ShopB, ShopC
    CatalogueNode *m_root = nullptr;
    CatalogueNode *m_shopA = nullptr;
    CatalogueNode *m_planA = nullptr;
    CatalogueNode *m_planB = nullptr;
    CatalogueNode *m_shopB = nullptr;
    CatalogueNode *m_shopC = nullptr;
};

void TestTreeView::init()
{
    m_nodes = std::make_unique<CatalogueModel>();
    m_selection = std::make_unique<QItemSelectionModel>(m_nodes.get());
    m_tree = std::make_unique<CatalogueView>(*m_selection);
    m_tree->setIndentation(19);
    m_tree->resize(205, 280);
    CatalogueModel &nodes = m_tree->nodes();
    m_root = nodes.addChild(nullptr, QStringLiteral("My Affilates"));
    m_shopA = nodes.addChild(m_root, QStringLiteral("ShopA"));
    m_planA = nodes.addChild(m_shopA, QStringLiteral("PlanA"));
    m_planB = nodes.addChild(m_shopA, QStringLiteral("PlanB"));
    m_shopB = nodes.addChild(m_root, QStringLiteral("ShopB"));
    m_shopC = nodes.addChild(m_root, QStringLiteral("ShopC"));
    m_tree->expand(m_root);
    m_tree->expand(m_shopA);
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tree.get()));
    m_clicks = std::make_unique<QSignalSpy>(m_tree.get(), &CatalogueView::leftClicked);
    m_changes = std::make_unique<QSignalSpy>(m_tree.get(), &CatalogueView::selectionMoved);
}

void TestTreeView::cleanup()
{
    m_clicks.reset();
    m_changes.reset();
    m_tree.reset();
    m_selection.reset();
    m_nodes.reset();
}

CatalogueNode *TestTreeView::called(const QString &caption) const
{
    const CatalogueModel &nodes = m_tree->nodes();
    for (CatalogueNode *n = nodes.firstNode(); n; n = nodes.nextNode(n))
        if (n->caption() == caption)
            return n;
    return nullptr;
}

void TestTreeView::clickExpandButtonOf(CatalogueNode *node)
{
    const QRect row = m_tree->visualRect(m_tree->nodes().indexOf(node));
    const QPoint button(row.left() - m_tree->indentation() / 2, row.center().y());
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, button);
}

QPoint TestTreeView::centreOf(CatalogueNode *node) const
{
    return m_tree->visualRect(m_tree->nodes().indexOf(node)).center();
}

QColor TestTreeView::pixelAt(const QPoint &pos) const
{
    return m_tree->viewport()->grab().toImage().pixelColor(pos);
}

void TestTreeView::leftClickOnANode()
{
    m_tree->setSelected(m_shopA);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, centreOf(m_shopB));
    QCOMPARE(m_tree->selected(), m_shopB);
    QCOMPARE(m_clicks->count(), 1);
    QCOMPARE(m_changes->count(), 0);

    // A click on the node already selected is a click all the same.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, centreOf(m_shopB));
    QCOMPARE(m_clicks->count(), 2);
    QCOMPARE(m_changes->count(), 0);
}

void TestTreeView::leftClickOnEmptySpace()
{
    m_tree->setSelected(m_shopB);
    const QPoint below(centreOf(m_shopC).x(), m_tree->viewport()->height() - 5);
    QVERIFY(!m_tree->indexAt(below).isValid());
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(m_clicks->count(), 1);
    QCOMPARE(m_tree->selected(), m_shopB);
}

void TestTreeView::leftClickOnAnExpandButton()
{
    m_tree->setSelected(m_shopB);
    clickExpandButtonOf(m_shopA);
    QVERIFY(!m_tree->isExpanded(m_tree->nodes().indexOf(m_shopA)));
    QCOMPARE(m_clicks->count(), 1);
    QCOMPARE(m_tree->selected(), m_shopB);
}

void TestTreeView::collapseHidingTheSelectionSelectsTheCollapsedNode_data()
{
    QTest::addColumn<QString>("before");
    // "button": a click on the collapsed node's expand button; "collapse()":
    // the view's own collapse; else Left pressed as often as it is named,
    // the tree focused.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("collapsed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("changes");

    const auto row = [](const char *name, const char *before, const char *how,
                        const char *collapsed, const char *after, int clicks, int changes) {
        QTest::newRow(name) << QString::fromLatin1(before) << QString::fromLatin1(how)
                            << QString::fromLatin1(collapsed) << QString::fromLatin1(after)
                            << clicks << changes;
    };
    row("button of the program's affiliate", "PlanB", "button", "ShopA", "ShopA", 1, 0);
    row("button of the root, a program selected", "PlanB", "button", "My Affilates", "My Affilates",
        1, 0);
    row("button of the root, an affiliate selected", "ShopC", "button", "My Affilates",
        "My Affilates", 1, 0);
    row("button of the selected node itself", "ShopA", "button", "ShopA", "ShopA", 1, 0);
    row("Left on the selected affiliate", "ShopA", "Left", "ShopA", "ShopA", 0, 0);
    row("Left from a program to its affiliate, Left again", "PlanB", "Left Left", "ShopA", "ShopA",
        0, 1);
    row("collapse() of the program's affiliate", "PlanB", "collapse()", "ShopA", "ShopA", 0, 1);
}

// As the platform's tree control does: the collapsed node takes the
// selection from the node it hides, reported once, as its click or key.
void TestTreeView::collapseHidingTheSelectionSelectsTheCollapsedNode()
{
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(QString, collapsed);
    QFETCH(QString, after);
    QFETCH(int, clicks);
    QFETCH(int, changes);
    const QModelIndex folded = m_tree->nodes().indexOf(called(collapsed));

    m_tree->setSelected(called(before));
    if (how == QStringLiteral("button")) {
        clickExpandButtonOf(called(collapsed));
    } else if (how == QStringLiteral("collapse()")) {
        m_tree->collapse(folded);
    } else {
        m_tree->setFocus();
        for (qsizetype i = 0; i < how.count(QStringLiteral("Left")); ++i)
            QTest::keyClick(m_tree.get(), Qt::Key_Left);
    }

    QVERIFY(!m_tree->isExpanded(folded));
    QCOMPARE(m_tree->selected(), called(after));
    QCOMPARE(m_tree->currentIndex(), m_tree->nodes().indexOf(called(after)));
    QCOMPARE(m_clicks->count(), clicks);
    QCOMPARE(m_changes->count(), changes);
}

// The keys move on from the node the collapse selected, over the visible rows.
void TestTreeView::keysGoOnFromTheCollapsedNode()
{
    m_tree->setSelected(m_planB);
    clickExpandButtonOf(m_shopA);
    m_tree->setFocus();
    QTest::keyClick(m_tree.get(), Qt::Key_Down);
    QCOMPARE(m_tree->selected(), m_shopB);
    QTest::keyClick(m_tree.get(), Qt::Key_Up);
    QCOMPARE(m_tree->selected(), m_shopA);
    QTest::keyClick(m_tree.get(), Qt::Key_Up);
    QCOMPARE(m_tree->selected(), m_root);
}

void TestTreeView::doubleClickGivesOneClick()
{
    QWidget *viewport = m_tree->viewport();
    const QPoint onShopB = centreOf(m_shopB);
    QTest::mousePress(viewport, Qt::LeftButton, {}, onShopB);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onShopB);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onShopB);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onShopB);
    QCOMPARE(m_clicks->count(), 1);
    QCOMPARE(m_changes->count(), 0);
    QCOMPARE(m_tree->selected(), m_shopB);
}

void TestTreeView::releaseOutsideGivesAChange()
{
    QWidget *viewport = m_tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(m_shopB));
    QCOMPARE(m_changes->count(), 0); // the release decides
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(-20, -20));
    QCOMPARE(m_tree->selected(), m_shopB);
    QCOMPARE(m_clicks->count(), 0);
    QCOMPARE(m_changes->count(), 1);
}

void TestTreeView::rightPressLeavesTheSelection()
{
    m_tree->setSelected(m_shopA);
    const QModelIndex current = m_tree->currentIndex();
    QTest::mouseClick(m_tree->viewport(), Qt::RightButton, {}, centreOf(m_shopC));
    QCOMPARE(m_tree->selected(), m_shopA);
    QCOMPARE(m_tree->currentIndex(), current);
    QCOMPARE(m_clicks->count(), 0);
    QCOMPARE(m_changes->count(), 0);
}

// The menu acts on the selected node, not the one right-clicked: that one
// stays marked as it was while the menu is open, and the other stays plain.
void TestTreeView::selectionStaysMarkedWhileTheMenuIsOpen()
{
    QMenu menu;
    menu.addAction(QStringLiteral("Remove selected"));
    m_tree->setPopupMenu(&menu);
    m_tree->setSelected(m_shopB);
    m_tree->setFocus();
    QTRY_VERIFY(m_tree->hasFocus());
    const QPoint selectedRow = centreOf(m_shopB) + QPoint(30, 0); // right of the caption
    const QPoint clickedRow = centreOf(m_shopC) + QPoint(30, 0);
    const QColor marked = pixelAt(selectedRow);
    const QColor plain = pixelAt(clickedRow);
    QVERIFY(marked != plain);

    QTest::mouseClick(m_tree->viewport(), Qt::RightButton, {}, centreOf(m_shopC));
    QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(m_shopC),
                            m_tree->viewport()->mapToGlobal(centreOf(m_shopC)));
    QApplication::sendEvent(m_tree->viewport(), &event);
    QTRY_VERIFY(menu.isVisible());

    QCOMPARE(m_tree->selected(), m_shopB);
    QCOMPARE(pixelAt(selectedRow), marked);
    QCOMPARE(pixelAt(clickedRow), plain);
    menu.close();
}

void TestTreeView::keyboardOpensTheMenuAtTheSelectedNode_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("selected"); // empty: none
    QTest::addColumn<int>("more");         // nodes added below, scrolling it away

    for (const char *how : {"Shift+F10", "Menu", "menu key event"}) {
        QTest::addRow("%s, a program", how) << how << "PlanB" << 0;
        QTest::addRow("%s, nothing selected", how) << how << "" << 0;
        QTest::addRow("%s, scrolled out of sight", how) << how << "ShopB" << 40;
    }
}

// The menu opens below the selected node's row (brought into sight), or at
// the tree's top left with none, wherever the mouse is; the selection stays.
// A menu key reported by the platform as a context menu event does the same.
void TestTreeView::keyboardOpensTheMenuAtTheSelectedNode()
{
    QFETCH(QString, how);
    QFETCH(QString, selected);
    QFETCH(int, more);

    QMenu menu;
    menu.addAction(QStringLiteral("Remove selected"));
    m_tree->setPopupMenu(&menu);
    CatalogueNode *node = called(selected);
    m_tree->setSelected(node);
    for (int i = 0; i < more; ++i)
        m_tree->nodes().addChild(m_root, QStringLiteral("More %1").arg(i));
    m_tree->scrollToBottom();
    m_tree->setFocus();
    QTRY_VERIFY(m_tree->hasFocus());

    if (how == QLatin1String("menu key event")) {
        const QPoint mouse(150, 250);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, mouse,
                                m_tree->viewport()->mapToGlobal(mouse));
        QApplication::sendEvent(m_tree->viewport(), &event);
    } else {
        QTest::keySequence(m_tree.get(), QKeySequence(how));
    }

    QTRY_VERIFY(menu.isVisible());
    const QPoint at =
        node ? m_tree->visualRect(m_tree->nodes().indexOf(node)).bottomLeft() : QPoint(0, 0);
    QVERIFY(m_tree->viewport()->rect().contains(at));
    QCOMPARE(menu.pos(), m_tree->viewport()->mapToGlobal(at));
    QCOMPARE(m_tree->selected(), node);
    QCOMPARE(m_clicks->count(), 0);
    QCOMPARE(m_changes->count(), 0);
    menu.close();
    m_tree->setPopupMenu(nullptr);
}

void TestTreeView::keyboardSelectionGivesAChange()
{
    m_tree->setFocus();
    m_tree->setSelected(m_shopB);
    QTest::keyClick(m_tree.get(), Qt::Key_Down);
    QCOMPARE(m_tree->selected(), m_shopC);
    QCOMPARE(m_changes->count(), 1);
    QTest::keyClick(m_tree.get(), Qt::Key_Home);
    QCOMPARE(m_tree->selected(), m_root);
    QCOMPARE(m_changes->count(), 2);
    QCOMPARE(m_clicks->count(), 0);
}

// The view makes a node current when it takes the focus, but that node is
// not selected.
void TestTreeView::focusAloneSelectsNothing()
{
    m_tree->clearFocus();
    m_tree->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_tree->hasFocus());
    QVERIFY(m_tree->currentIndex().isValid());
    QCOMPARE(m_tree->selected(), nullptr);
    QCOMPARE(m_changes->count(), 0);
}

void TestTreeView::setSelectedIsSilent()
{
    m_tree->setSelected(m_planB);
    QCOMPARE(m_tree->selected(), m_planB);
    m_tree->setSelected(nullptr);
    QCOMPARE(m_tree->selected(), nullptr);
    QCOMPARE(m_clicks->count(), 0);
    QCOMPARE(m_changes->count(), 0);
}

// The program removes nodes (a delete, an add undone) and selects the next
// one itself: the view reports none of it as the user's.
void TestTreeView::removingTheSelectedNodeIsSilent()
{
    m_tree->setSelected(m_planA);
    m_nodes->deleteNode(m_planA);
    m_tree->setSelected(m_shopA);
    m_nodes->deleteNode(m_shopA); // with its subtree
    QVERIFY(!called(QStringLiteral("ShopA")));
    QCOMPARE(m_clicks->count(), 0);
    QCOMPARE(m_changes->count(), 0);
}

// Without the focus the selection still shows, paler, so that the pane's
// entry can be found in the tree; with it, in the highlight.
void TestTreeView::selectionShowsPalerWithoutTheFocus()
{
    const QPoint inRow = centreOf(m_shopB) + QPoint(30, 0); // right of the caption
    m_tree->setSelected(m_shopB);
    m_tree->clearFocus();
    QTRY_VERIFY(!m_tree->hasFocus());
    const QColor base = m_tree->palette().color(QPalette::Base);
    const QColor pale = pixelAt(inRow);
    QVERIFY2(Contrast::ratio(pale, base) >= 3, qPrintable(pale.name()));

    m_tree->setFocus();
    QTRY_VERIFY(m_tree->hasFocus());
    // The highlight's hue, darker where its text needs it, apart from the
    // paler mark.
    const QColor shown = pixelAt(inRow);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    QVERIFY2(qAbs(shown.hslHue() - highlight.hslHue()) < 8 && Contrast::ratio(shown, base) >= 3,
             qPrintable(shown.name()));
    QVERIFY(Contrast::ratio(shown, pale) > 1.2);
}

// A field over the tree (the find field) shows what it found in the tree;
// the focus anywhere else hides the selection again.
void TestTreeView::selectionShowsWhileAFieldOverTheTreeHasTheFocus()
{
    QLineEdit outside;
    outside.show();
    QLineEdit *field = new QLineEdit(m_tree.get());
    field->show();
    m_tree->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_tree.get()));
    const QPoint inRow = centreOf(m_shopB) + QPoint(30, 0);
    m_tree->setSelected(m_shopB);
    const QColor base = m_tree->palette().color(QPalette::Base);

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    const QColor shown = pixelAt(inRow);
    QVERIFY(shown != base);
    outside.activateWindow();
    outside.setFocus();
    QTRY_VERIFY(outside.hasFocus());
    QVERIFY(pixelAt(inRow) != shown);
    QVERIFY(pixelAt(inRow) != base);
}

void TestTreeView::cutCaptionShowsWholeInItsTooltip_data()
{
    QTest::addColumn<QString>("under"); // the parent's caption
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("cut");

    const QString longCaption =
        QStringLiteral("An affiliate with a caption far wider than the tree");
    QTest::newRow("short") << "My Affilates"
                           << "ShopD" << false;
    QTest::newRow("long") << "My Affilates" << longCaption << true;
    QTest::newRow("long, a level deeper") << "ShopA" << longCaption << true;
}

void TestTreeView::cutCaptionShowsWholeInItsTooltip()
{
    QFETCH(QString, under);
    QFETCH(QString, caption);
    QFETCH(bool, cut);

    CatalogueNode *node = m_tree->nodes().addChild(called(under), caption);
    QCOMPARE(toolTipAt(m_tree->viewport(), centreOf(node)), cut ? caption : QString());
    // Nor is there one below the last node.
    QCOMPARE(toolTipAt(m_tree->viewport(), QPoint(20, m_tree->viewport()->height() - 5)),
             QString());
}

void TestTreeView::connectingLines()
{
    // PlanA has no expand button: whatever is drawn left of it is a line.
    const QRect row = m_tree->visualRect(m_tree->nodes().indexOf(m_planA));
    const QImage image = m_tree->viewport()->grab().toImage();
    const QColor base = m_tree->palette().color(QPalette::Base);
    const int y = row.center().y();
    auto drawn = [&](int x1, int x2, int y1, int y2) {
        for (int x = x1; x <= x2; ++x)
            for (int yy = y1; yy <= y2; ++yy)
                if (image.pixelColor(x, yy) != base)
                    return true;
        return false;
    };
    const int own = row.left() - m_tree->indentation();
    QVERIFY(drawn(own + 10, row.left() - 2, y - 1, y + 1)); // to the node
    QVERIFY(drawn(own + 8, own + 10, row.top(), y - 2));    // up to its parent
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
