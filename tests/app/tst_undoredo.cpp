// Undo and redo in the main window, by their keys and the popup menu's
// items, after commands of every kind given as a user gives them.
#include "catalogue/Catalogue.h"
#include "dialogs/AddAffiliateDialog.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/WindowTesting.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// What the program folder holds: both tree files and every column of every
// row of both tables.
struct OnFile
{
    QByteArray tree;
    QByteArray settings;
    QStringList affiliates;
    QStringList programs;

    static OnFile of(const ProgramFolder &folder)
    {
        return {folder.read(TreeFile), folder.read(RecordNumberFile), folder.rows(Affilates),
                folder.rows(Program)};
    }
    bool operator==(const OnFile &) const = default;
};

} // namespace

class TestUndoRedo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyCommandUndoneAndRedone();
    void refusedUndoSaysWhy();
    void undoKeysInABoxAreTheTyping_data();
    void undoKeysInABoxAreTheTyping();

private:
    void start();
    MainWindow &window() const { return *m_window->mainWindow(); }
    CatalogueView &treeView() const { return *window().findChild<CatalogueView *>(); }
    QAction &item(const char *name) const
    {
        return *window().findChild<QAction *>(QString::fromLatin1(name));
    }
    // The popup menu's undo and redo items as they show, "" when hidden.
    QString undoItem();
    QString redoItem();
    void click(const QString &caption);
    // A key in the tree, which has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        treeView().setFocus();
        QTest::keyClick(&treeView(), key, modifiers);
    }

    std::unique_ptr<WindowFixture> m_window;
};

void TestUndoRedo::init()
{
    m_window = std::make_unique<WindowFixture>();
}

void TestUndoRedo::cleanup()
{
    m_window.reset();
}

void TestUndoRedo::start()
{
    ProgramFolder &folder = m_window->folder();
    folder.write(TreeFile, crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta",
                                      "\t\tSolo", "\tGamma"}));
    folder.write(RecordNumberFile, crlfLines({"-1", "1", "1", "2", "2", "3", "3"}));
    folder.exec(QStringLiteral(
        "INSERT INTO affilates (id, name, mainurl, membersurl, username, password, notes) VALUES "
        "(1, 'Alpha', 'https://alpha', 'https://alpha/in', 'al', NULL, 'first'), "
        "(2, 'Beta', NULL, NULL, 'be', NULL, 'second'), (3, 'Gamma', NULL, NULL, NULL, NULL, "
        "NULL)"));
    folder.exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES "
                               "(1, 'Basic', '<a>basic</a>'), (2, 'Gold', 'gold code'), "
                               "(3, 'Solo', 'solo code')"));
    m_window->openExpanded();
}

QString TestUndoRedo::undoItem()
{
    return item("undoAction").isVisible() ? item("undoAction").text() : QString();
}

QString TestUndoRedo::redoItem()
{
    return item("redoAction").isVisible() ? item("redoAction").text() : QString();
}

void TestUndoRedo::click(const QString &caption)
{
    clickNode(treeView(), caption);
    QCOMPARE(treeView().selected(), nodeCalled(treeView(), caption));
}

// A rename, a move, an add and a delete; four Ctrl+Z leave the files exactly
// as before, every column of every row, and four redos exactly as after, the
// popup's items naming the next undo and redo at each step.
void TestUndoRedo::everyCommandUndoneAndRedone()
{
    start();
    const OnFile before = OnFile::of(m_window->folder());
    QCOMPARE(undoItem(), QString());
    QCOMPARE(redoItem(), QString());

    click(QStringLiteral("Gold"));
    key(Qt::Key_F2, Qt::NoModifier);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Platinum"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(undoItem(), QStringLiteral("Undo rename Gold to Platinum"));

    click(QStringLiteral("Alpha"));
    key(Qt::Key_Down);
    QCOMPARE(undoItem(), QStringLiteral("Undo move Alpha"));

    AddAffiliateDialog &add = *m_window->addAffiliateDialog();
    window().findChild<QAction *>(QStringLiteral("Addaffilate1"))->trigger();
    QTRY_VERIFY(add.isVisible());
    QTest::keyClicks(add.nameEdit, QStringLiteral("Delta"));
    QTest::mouseClick(add.okButton, Qt::LeftButton);
    QTRY_COMPARE(undoItem(), QStringLiteral("Undo add Delta"));

    click(QStringLiteral("Solo"));
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(undoItem(), QStringLiteral("Undo delete Solo"));
    QCOMPARE(m_window->messages(), QStringList());
    const OnFile after = OnFile::of(m_window->folder());
    QCOMPARE(after.tree, crlfLines({"My Affilates", "\tBeta", "\tAlpha", "\t\tBasic",
                                    "\t\tPlatinum", "\tGamma", "\tDelta"}));

    const QStringList undos{"Undo delete Solo", "Undo add Delta", "Undo move Alpha",
                            "Undo rename Gold to Platinum"};
    const QStringList redos{"Redo delete Solo", "Redo add Delta", "Redo move Alpha",
                            "Redo rename Gold to Platinum"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(undoItem(), undos[i]);
        key(Qt::Key_Z);
        QCOMPARE(redoItem(), redos[i]);
    }
    QCOMPARE(OnFile::of(m_window->folder()), before);
    QCOMPARE(undoItem(), QString());
    QCOMPARE(treeView().selected(), nodeCalled(treeView(), QStringLiteral("Gold")));
    QCOMPARE(visiblePane(window()), QStringLiteral("Panel4 Gold"));

    for (int i = 3; i >= 0; --i) {
        QCOMPARE(redoItem(), redos[i]);
        if (i % 2)
            key(Qt::Key_Y);
        else
            key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(undoItem(), undos[i]);
    }
    QCOMPARE(OnFile::of(m_window->folder()), after);
    QCOMPARE(redoItem(), QString());
    QCOMPARE(m_window->messages(), QStringList());
}

// A change the stack does not know of (another program renamed a row in the
// data file) took the name: the undo says so and is given up, and the undo
// before it goes on.
void TestUndoRedo::refusedUndoSaysWhy()
{
    start();
    click(QStringLiteral("Gold"));
    key(Qt::Key_Up);
    click(QStringLiteral("Solo"));
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    m_window->folder().exec(
        QStringLiteral("UPDATE program SET name = 'Solo' WHERE name = 'Basic'"));
    QCOMPARE(m_window->folder().names(Program), (QStringList{"Solo", "Gold"}));
    QCOMPARE(m_window->messages(), QStringList());
    const OnFile before = OnFile::of(m_window->folder());

    QCOMPARE(undoItem(), QStringLiteral("Undo delete Solo"));
    key(Qt::Key_Z);

    QCOMPARE(m_window->messages(),
             QStringList{"Error|\"Solo\" cannot be brought back: an entry of that name has been "
                         "added since. Its delete is no longer undone."});
    QCOMPARE(OnFile::of(m_window->folder()), before);
    QCOMPARE(undoItem(), QStringLiteral("Undo move Gold"));
    QCOMPARE(redoItem(), QString());
}

void TestUndoRedo::undoKeysInABoxAreTheTyping_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QKeySequence>("pressed");
    QTest::addColumn<bool>("typingUndone");

    const QKeySequence undo(Qt::CTRL | Qt::Key_Z);
    const QKeySequence redo(Qt::CTRL | Qt::Key_Y);
    const QKeySequence otherRedo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    for (const char *box : {"DBEdit2", "DBMemo1", "findField"}) {
        QTest::addRow("%s, Ctrl+Z", box) << QString::fromLatin1(box) << undo << true;
        QTest::addRow("%s, Ctrl+Y", box) << QString::fromLatin1(box) << redo << false;
        QTest::addRow("%s, Ctrl+Shift+Z", box) << QString::fromLatin1(box) << otherRedo << false;
    }
}

// With a command to undo and one to redo, the keys pressed in a text box
// act on its typing (Ctrl+Z takes it back; there is nothing to redo in it)
// and never on the catalogue, whether the platform's box knows the key or not.
void TestUndoRedo::undoKeysInABoxAreTheTyping()
{
    QFETCH(QString, box);
    QFETCH(QKeySequence, pressed);
    QFETCH(bool, typingUndone);

    start();
    click(QStringLiteral("Gamma"));
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    key(Qt::Key_Z);
    click(QStringLiteral("Alpha"));
    const OnFile before = OnFile::of(m_window->folder());
    QCOMPARE(undoItem(), QStringLiteral("Undo move Gamma"));
    QCOMPARE(redoItem(), QStringLiteral("Redo move Gamma"));

    if (box == QLatin1String("findField"))
        QTest::keyClick(&treeView(), Qt::Key_F, Qt::ControlModifier);
    auto *field = window().findChild<QWidget *>(box);
    QVERIFY(field);
    if (box != QLatin1String("findField"))
        QTest::mouseClick(field, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    const auto text = [field] {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            return line->text();
        return qobject_cast<QPlainTextEdit *>(field)->toPlainText();
    };
    QTest::keyClick(field, Qt::Key_End);
    const QString untouched = text();
    QTest::keyClicks(field, QStringLiteral("xyz"));
    const QString typed = text();
    QVERIFY(typed != untouched);
    QTest::keySequence(field, pressed);

    QCOMPARE(text(), typingUndone ? untouched : typed);
    QCOMPARE(OnFile::of(m_window->folder()), before);
    QCOMPARE(undoItem(), QStringLiteral("Undo move Gamma"));
    QCOMPARE(redoItem(), QStringLiteral("Redo move Gamma"));
}

QTEST_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
