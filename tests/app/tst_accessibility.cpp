// What assistive technology reads of the windows: their roles, the tree's
// name and each node's kind, the dialogs' box named by its prompt, the eye's
// name.
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "tests/support/WindowTesting.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"
#include "window/PasswordEdit.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    if (!face)
        qFatal("no accessible interface for %s", object->metaObject()->className());
    return face;
}

QString nameOf(QObject *object)
{
    return accessible(object)->text(QAccessible::Name);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowRoles();
    void treeAndNodes();
    void dialogBoxesNamedByTheirPrompts();
    void eyeNameIsShort();

private:
    std::unique_ptr<WindowFixture> m_windows;
};

void TestAccessibility::init()
{
    m_windows = std::make_unique<WindowFixture>();
    m_windows->folder().write(QStringLiteral("myitems.dat"),
                              "My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n");
    m_windows->folder().write(QStringLiteral("settings.dat"), "-1\r\n1\r\n1\r\n");
    m_windows->folder().addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA")});
    m_windows->folder().addRows(QStringLiteral("program"), {QStringLiteral("PlanB")});
    m_windows->openExpanded();
}

void TestAccessibility::cleanup()
{
    m_windows.reset();
}

void TestAccessibility::windowRoles()
{
    QCOMPARE(accessible(m_windows->mainWindow())->role(), QAccessible::Window);
    QCOMPARE(nameOf(m_windows->mainWindow()), QStringLiteral("Orvanta"));
    QCOMPARE(accessible(m_windows->addAffiliateDialog())->role(), QAccessible::Dialog);
    QCOMPARE(nameOf(m_windows->addAffiliateDialog()), QStringLiteral("Add new affilate"));
    QCOMPARE(accessible(m_windows->addProgramDialog())->role(), QAccessible::Dialog);
    QCOMPARE(nameOf(m_windows->addProgramDialog()), QStringLiteral("Add new program"));
    // Other windows keep their own roles.
    QCOMPARE(accessible(control<QMenu>(*m_windows->mainWindow(), "PopupMenu1"))->role(),
             QAccessible::PopupMenu);
}

// The tree says what it is, and each node its caption and its kind.
void TestAccessibility::treeAndNodes()
{
    QAccessibleInterface *tree = accessible(treeOf(*m_windows->mainWindow()));
    QCOMPARE(tree->role(), QAccessible::Tree);
    QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Catalogue"));

    QMap<QString, QString> kinds;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *node = tree->child(i);
        if (node->role() == QAccessible::TreeItem)
            kinds.insert(node->text(QAccessible::Name), node->text(QAccessible::Description));
    }
    const QMap<QString, QString> expected{{QStringLiteral("My Affilates"), QString()},
                                          {QStringLiteral("ShopA"), QStringLiteral("affiliate")},
                                          {QStringLiteral("PlanB"), QStringLiteral("program")}};
    QCOMPARE(kinds, expected);
}

// The add dialogs' box is named by its prompt (the main window's boxes by
// their labels: tst_mainwindow).
void TestAccessibility::dialogBoxesNamedByTheirPrompts()
{
    for (AddDialog *dialog : {static_cast<AddDialog *>(m_windows->addAffiliateDialog()),
                              static_cast<AddDialog *>(m_windows->addProgramDialog())}) {
        QCOMPARE(dialog->nameLabel->buddy(), dialog->nameEdit);
        QCOMPARE(nameOf(dialog->nameEdit), dialog->nameLabel->text());
    }
    QCOMPARE(nameOf(m_windows->addAffiliateDialog()->nameEdit),
             QStringLiteral("Enter the name of the affilate and click Ok"));
}

// The eye is named for what it does, without its shortcut (in its tooltip).
void TestAccessibility::eyeNameIsShort()
{
    auto *password =
        qobject_cast<PasswordEdit *>(control<BoundLineEdit>(*m_windows->mainWindow(), "DBEdit5"));
    QVERIFY(password);
    QToolButton *eye = nullptr;
    for (QToolButton *button : password->findChildren<QToolButton *>())
        if (button->defaultAction() == password->revealAction())
            eye = button;
    QVERIFY(eye);
    // A toggle: read as checked while the text shows.
    QCOMPARE(accessible(eye)->role(), QAccessible::CheckBox);
    QCOMPARE(nameOf(eye), QStringLiteral("Show the password"));
    QVERIFY(!accessible(eye)->state().checked);
    password->revealAction()->setChecked(true);
    QCOMPARE(nameOf(eye), QStringLiteral("Hide the password"));
    QVERIFY(accessible(eye)->state().checked);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
