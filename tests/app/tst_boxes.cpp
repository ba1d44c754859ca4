// The panes' single-line boxes beyond typing, used as a user would: "Copy
// username" in the Username box's context menu, and the tooltip that shows a
// box's whole text where the box shows only part of it.
#include "desktop/SecretClipboard.h"
#include "tests/support/WindowTesting.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

// These constants serve both as the data init() stores and as the tips the rows expect, so one
// change keeps both in step. None may hold a single quote, since init() puts them into SQL
// literals unescaped.
const QString LongAffiliate =
    QStringLiteral("An affiliate whose name is far longer than the box that shows it");
const QString LongProgram =
    QStringLiteral("A program whose name is far longer than the box that shows it, by a lot");
const QString LongUrl = QStringLiteral(
    "https://www.example.com/members/login/with/a/path/far/longer/than/the/box/shows");
const QString LongUsername = QStringLiteral("a.username.that.is.far.longer.than.its.box");

} // namespace

class TestBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copyUsername_data();
    void copyUsername();
    void wholeTextInTheTooltip_data();
    void wholeTextInTheTooltip();
    void neverThePassword();

private:
    // The name must be the object name of a BoundLineEdit somewhere under the main window; the
    // lookup is asserted, not reported as a test failure.
    BoundLineEdit *box(const QString &name) const;
    // Replaces the box's text by typing.
    void type(BoundLineEdit *box, const QString &text);

    std::unique_ptr<WindowFixture> m_window;
};

// QtTest runs this before each data row as well as each test function, so text typed or saved in
// one row never reaches the next. The folder is filled before the window opens on it.
void TestBoxes::init()
{
    m_window = std::make_unique<WindowFixture>();
    ProgramFolder &folder = m_window->folder();
    // One tab marks an affiliate and two a program under it, so both programs hang under the
    // long-named affiliate and ShopA has none.
    folder.write(QStringLiteral("myitems.dat"),
                 (QStringLiteral("My Affilates\r\n\tShopA\r\n\t%1\r\n\t\t%2\r\n\t\tPlanShort\r\n")
                      .arg(LongAffiliate, LongProgram))
                     .toUtf8());
    folder.write(QStringLiteral("settings.dat"), "-1\r\n1\r\n2\r\n1\r\n2\r\n");
    // Each affiliate gets one short and one long URL, the other way round: '%1' is the members URL
    // of ShopA but the main URL of the long affiliate. So DBEdit2 and DBEdit3 can each be seen
    // with text that fits and text that does not, just by choosing another node.
    folder.exec(QStringLiteral("INSERT INTO affilates (name, mainurl, membersurl, username) "
                               "VALUES ('ShopA', 'http://a.example', '%1', 'ann'), "
                               "('%2', '%1', 'http://b.example', '%3')")
                    .arg(LongUrl, LongAffiliate, LongUsername));
    folder.exec(
        QStringLiteral("INSERT INTO program (name) VALUES ('%1'), ('PlanShort')").arg(LongProgram));
    m_window->openExpanded();
}

void TestBoxes::cleanup()
{
    // QtTest calls this after a failed row too, so the window and its folder are gone before
    // init() builds the next ones.
    m_window.reset();
}

BoundLineEdit *TestBoxes::box(const QString &name) const
{
    auto *found = m_window->mainWindow()->findChild<BoundLineEdit *>(name);
    Q_ASSERT(found);
    return found;
}

void TestBoxes::type(BoundLineEdit *target, const QString &text)
{
    // The click gives the box the focus and Ctrl+A selects all of its text, so the first typed
    // character replaces the lot.
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    // keyClicks() with an empty string sends no key and would leave the old text selected but in
    // place, so emptying takes a Delete.
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
}

void TestBoxes::copyUsername_data()
{
    // The marker is needed because an empty string already has a meaning here: it empties the box.
    QTest::addColumn<QString>("typed"); // "-" for nothing typed
    QTest::addColumn<QString>("copied");
    QTest::newRow("as stored") << "-"
                               << "ann";
    QTest::newRow("typed, not saved") << "ann.typed"
                                      << "ann.typed";
    // An empty username must not replace the clipboard's text, so the text planted before the menu
    // opens is what the row expects to find.
    QTest::newRow("emptied: the clipboard keeps what it held") << ""
                                                               << "before";
}

// The username goes to the clipboard as plain text: no secret mark, and no
// clearing later.
void TestBoxes::copyUsername()
{
    QFETCH(QString, typed);
    QFETCH(QString, copied);
    clickNode(*treeOf(*m_window->mainWindow()), QStringLiteral("ShopA"));
    BoundLineEdit *username = control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit4");
    // Nothing is saved after the typing, so the row "ann.typed" passes only if the copy takes the
    // box's present text; the stored username is still "ann".
    if (typed != QLatin1String("-"))
        type(username, typed);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text makes a copy that did nothing tell apart from one that put an empty text there.
    clipboard->setText(QStringLiteral("before"));

    QMenu *menu = openContextMenu(username);
    QVERIFY(menu);
    // The menu must fit its box: entries that belong to a password or a link have no place on the
    // username.
    QVERIFY(!menuItem(*menu, QStringLiteral("Copy password")));
    QVERIFY(!menuItem(*menu, QStringLiteral("Open link")));
    chooseMenuItem(menu, QStringLiteral("Copy username"));

    QCOMPARE(clipboard->text(), copied);
    QVERIFY(!clipboard->mimeData()->hasFormat(SecretClipboard::HintFormat));
    QCOMPARE(m_window->messages(), QStringList());
}

void TestBoxes::wholeTextInTheTooltip_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed"); // "-" for nothing typed
    QTest::addColumn<bool>("toTheEnd"); // the cursor moved to the text's end
    QTest::addColumn<QString>("tip");

    // An empty tip means that no tooltip is expected, because the whole text fits in the box.
    QTest::newRow("Main URL, short") << "ShopA"
                                     << "DBEdit2"
                                     << "-" << false << "";
    QTest::newRow("Main URL, long") << LongAffiliate << "DBEdit2"
                                    << "-" << false << LongUrl;
    // With the cursor at the end, the box shows the tail and hides the start. The text is still
    // only partly visible, so the whole of it is expected as the tip.
    QTest::newRow("Main URL, long, shown to its end") << LongAffiliate << "DBEdit2"
                                                      << "-" << true << LongUrl;
    QTest::newRow("Members/login URL, long") << "ShopA"
                                             << "DBEdit3"
                                             << "-" << false << LongUrl;
    // The stored URL is the long one, so this row fails if the tip is judged by the stored value
    // and not by what the box holds now.
    QTest::newRow("Members/login URL, typed short") << "ShopA"
                                                    << "DBEdit3"
                                                    << "http://c.example" << false << "";
    QTest::newRow("Members/login URL, typed long")
        << LongAffiliate << "DBEdit3" << LongUrl + QStringLiteral("/more") << false
        << LongUrl + QStringLiteral("/more");
    QTest::newRow("Username, long") << LongAffiliate << "DBEdit4"
                                    << "-" << false << LongUsername;
    QTest::newRow("Username, short") << "ShopA"
                                     << "DBEdit4"
                                     << "-" << false << "";
    // The name boxes are disabled, yet they must still offer their whole text on hovering.
    QTest::newRow("affiliate name, disabled, long") << LongAffiliate << "DBEdit1"
                                                    << "-" << false << LongAffiliate;
    QTest::newRow("affiliate name, disabled, short") << "ShopA"
                                                     << "DBEdit1"
                                                     << "-" << false << "";
    QTest::newRow("program name, disabled, long") << LongProgram << "DBEdit6"
                                                  << "-" << false << LongProgram;
    QTest::newRow("program name, disabled, short") << "PlanShort"
                                                   << "DBEdit6"
                                                   << "-" << false << "";
}

void TestBoxes::wholeTextInTheTooltip()
{
    QFETCH(QString, node);
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(bool, toTheEnd);
    QFETCH(QString, tip);

    clickNode(*treeOf(*m_window->mainWindow()), node);
    BoundLineEdit *target = box(boxName);
    QVERIFY(target->isVisible());
    if (typed != QLatin1String("-"))
        type(target, typed);
    if (toTheEnd) {
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_End);
    }
    // Drawn as it now shows: the box scrolls its text when it draws it.
    target->repaint();
    // The widget's own toolTip property stays empty even for a long text: the tip has to be worked
    // out when it is asked for, from what the box shows then.
    QCOMPARE(target->toolTip(), QString());
    QCOMPARE(toolTipAt(target, QPoint(20, target->height() / 2)), tip);
}

// However long, a password never shows in a tooltip, shown or not.
void TestBoxes::neverThePassword()
{
    clickNode(*treeOf(*m_window->mainWindow()), QStringLiteral("ShopA"));
    auto *password = box(QStringLiteral("DBEdit5"));
    const QString secret = QStringLiteral("a-password-far-longer-than-its-box-1234567890");
    // The text is long enough that any other box would show it as a tip, so an empty tip here
    // comes from the box being a password box.
    type(password, secret);
    const QPoint inside(20, password->height() / 2);
    QCOMPARE(toolTipAt(password, inside), QString());
    // Ctrl+Shift+R reveals the password. The echo mode is checked next because without it the last
    // comparison could pass on a box that is still masked.
    QTest::keyClick(password, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(toolTipAt(password, inside), QString());
}

// QTEST_MAIN creates a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
