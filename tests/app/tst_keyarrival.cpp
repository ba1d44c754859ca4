// The passwords' key from a real credential store that answers late, as one
// that asks its user to unlock it first does, seen in the windows. Run by
// credential_session.sh: a private keyring, stopped and let go on by the test,
// and a throw-away HOME.
#include "catalogue/Catalogue.h"
#include "catalogue/Paths.h"
#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tests/support/KeyringPause.h"
#include "tests/support/WindowTesting.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"
#include "window/PasswordEdit.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString Affilates = QStringLiteral("affilates");
const QString Password = QStringLiteral("password");
const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\tShopB\r\n");
const QByteArray RecordFile("-1\r\n1\r\n2\r\n");
// A store that is not stopped answers well within this.
constexpr int answerWithin = 10000;

} // namespace

class TestKeyArrival : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowOpensWhileTheKeyIsOnItsWay();
    void readOnlyRunSealsNothing();
    void backupTakenBeforeTheKeySealedWhenItComes();
    void closedWhileTheKeyIsOnItsWay();

private:
    // The windows opened and shown while the keyring holds its answer back.
    void showWindows();
    void click(const QString &caption);
    MainWindow &window() const { return *m_window->mainWindow(); }
    Table &affiliates() const { return window().catalogue().affiliates(); }
    PasswordEdit *box() const
    {
        return qobject_cast<PasswordEdit *>(control<BoundLineEdit>(window(), "DBEdit5"));
    }
    QString stored(const QString &column, int row) const;

    std::unique_ptr<WindowFixture> m_window;
};

void TestKeyArrival::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("ORVANTA_KEYRING_PID"), "run by credential_session.sh");
    QVERIFY(KeyFile::folder().startsWith(qEnvironmentVariable("HOME")));
}

// A first start made the key in the store, and ShopA has a password; ShopB's
// was put into the file as plain text since, by other means.
void TestKeyArrival::init()
{
    m_window = std::make_unique<WindowFixture>();
    m_window->folder().write(QStringLiteral("myitems.dat"), TreeFile);
    m_window->folder().write(QStringLiteral("settings.dat"), RecordFile);
    m_window->folder().addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    QTest::mouseClick(box(), Qt::LeftButton);
    QTest::keyClicks(box(), QStringLiteral("pw-a"));
    QTest::mouseClick(control<QPushButton>(window(), "Button2"), Qt::LeftButton);
    m_window->closeWindows();
    QVERIFY(PasswordCodec::isCiphertext(stored(Password, 0)));
    QVERIFY(QDir(KeyFile::folder()).isEmpty());
    m_window->folder().exec(
        QStringLiteral("UPDATE affilates SET password = 'plain-b' WHERE name = 'ShopB'"));
}

void TestKeyArrival::cleanup()
{
    m_window.reset();
}

void TestKeyArrival::showWindows()
{
    m_window->openWindows();
    treeOf(window())->expandAll();
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
}

void TestKeyArrival::click(const QString &caption)
{
    clickNode(*treeOf(window()), caption);
}

QString TestKeyArrival::stored(const QString &column, int row) const
{
    return m_window->folder()
        .column(Affilates, column)
        .at(static_cast<std::size_t>(row))
        .value_or(QStringLiteral("<null>"));
}

// The window opens and works while the key is on its way; only the Password
// box waits, saying so. When the key comes the shown row's password shows,
// masked, without a click, the plain text is sealed, and what was being typed
// elsewhere stays where it was.
void TestKeyArrival::windowOpensWhileTheKeyIsOnItsWay()
{
    KeyringPause pause;
    QVERIFY(pause.holds());
    QElapsedTimer shown;
    shown.start();
    showWindows();
    // Start-up and the first show wait on nothing: well within the three
    // seconds that start-up once waited for a silent store.
    QVERIFY2(shown.elapsed() < 1500, qPrintable(QString::number(shown.elapsed())));
    QVERIFY(affiliates().codecPending());
    QCOMPARE(stored(Password, 1), QStringLiteral("plain-b"));
    const QString sealedA = stored(Password, 0);

    click(QStringLiteral("ShopA"));
    QVERIFY(control<QFrame>(window(), "Panel3")->isVisible());
    QVERIFY(box()->isReadOnly());
    QCOMPARE(box()->text(), QString());
    QCOMPARE(box()->placeholderText(), PasswordEdit::FetchingNotice);
    QCOMPARE(box()->toolTip(), PasswordEdit::FetchingExplanation);
    QVERIFY(!box()->revealAction()->isVisible());
    QTest::mouseClick(box(), Qt::LeftButton);
    QTest::keyClicks(box(), QStringLiteral("typed"));
    QCOMPARE(box()->text(), QString());
    QCOMPARE(affiliates().state(), Table::State::Browse);
    // Nor is there anything to copy yet, and the notice says so.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(box()->placeholderText(), PasswordEdit::NotCopiedYetNotice);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // The username is being typed, not yet carried into the row, as the key comes.
    QTest::mouseClick(control<BoundLineEdit>(window(), "DBEdit4"), Qt::LeftButton);
    QTest::keyClicks(control<BoundLineEdit>(window(), "DBEdit4"), QStringLiteral("user-a"));
    QCOMPARE(affiliates().state(), Table::State::Edit);
    pause.resume();
    QTRY_VERIFY_WITH_TIMEOUT(!affiliates().codecPending(), answerWithin);

    QCOMPARE(box()->text(), QStringLiteral("pw-a"));
    QCOMPARE(box()->echoMode(), QLineEdit::Password);
    QVERIFY(!box()->isReadOnly());
    QCOMPARE(box()->placeholderText(), QString());
    QCOMPARE(box()->toolTip(), QString());
    QVERIFY(box()->revealAction()->isVisible());
    QCOMPARE(QApplication::focusWidget(), control<BoundLineEdit>(window(), "DBEdit4"));
    QCOMPARE(control<BoundLineEdit>(window(), "DBEdit4")->text(), QStringLiteral("user-a"));
    QCOMPARE(control<BoundLineEdit>(window(), "DBEdit4")->cursorPosition(), 6);
    QTest::keyClicks(control<BoundLineEdit>(window(), "DBEdit4"), QStringLiteral("!"));
    QVERIFY(PasswordCodec::isCiphertext(stored(Password, 1)));

    QTest::mouseClick(control<QPushButton>(window(), "Button2"), Qt::LeftButton);
    QCOMPARE(stored(QStringLiteral("username"), 0), QStringLiteral("user-a!"));
    QCOMPARE(stored(Password, 0), sealedA);
    click(QStringLiteral("ShopB"));
    QCOMPARE(box()->text(), QStringLiteral("plain-b"));
    QTest::mouseClick(box(), Qt::LeftButton);
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("plain-b"));
    QCOMPARE(m_window->messages(), QStringList());
}

// Start-up failed while the key was on its way (the record-number file is
// short): the key opens the passwords for reading, but the run writes
// nothing, the sealing of plain text included.
void TestKeyArrival::readOnlyRunSealsNothing()
{
    m_window->folder().write(QStringLiteral("settings.dat"), "-1\r\n1\r\n");
    KeyringPause pause;
    QVERIFY(pause.holds());
    showWindows();
    QCOMPARE(m_window->messages().size(), 1);
    QVERIFY2(m_window->messages().front().startsWith(QStringLiteral("Orvanta|List index")),
             qPrintable(m_window->messages().front()));
    const auto before = m_window->folder().snapshot();
    pause.resume();
    QTRY_VERIFY_WITH_TIMEOUT(!affiliates().codecPending(), answerWithin);

    click(QStringLiteral("ShopA"));
    QCOMPARE(box()->text(), QStringLiteral("pw-a"));
    // ShopB got no kind from the short file, so it shows no pane: its row
    // is looked at in the table. Its plain text, not sealed, does not open.
    affiliates().moveToRow(2);
    QVERIFY(affiliates().isLocked(Password));
    m_window->closeWindows();
    QVERIFY(m_window->folder().snapshot() == before);
    QCOMPARE(stored(Password, 1), QStringLiteral("plain-b"));
}

// The program ends before the keyring answers: the late answer reaches no
// one, and the next start opens the passwords as ever.
void TestKeyArrival::closedWhileTheKeyIsOnItsWay()
{
    {
        KeyringPause pause;
        QVERIFY(pause.holds());
        showWindows();
        QVERIFY(affiliates().codecPending());
        m_window->closeWindows();
    }
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    QCOMPARE(box()->text(), QStringLiteral("pw-a"));
    click(QStringLiteral("ShopB"));
    QCOMPARE(box()->text(), QStringLiteral("plain-b"));
    QVERIFY(PasswordCodec::isCiphertext(stored(Password, 1)));
    QCOMPARE(m_window->messages(), QStringList());
}

// A start that empties the data file (its tree files gone) keeps its rows in
// the backup while the key is still on its way: when the key comes, the
// password the file held as plain text is sealed in the backup as well,
// which keeps the key's record, and the sealed one stays as it was.
void TestKeyArrival::backupTakenBeforeTheKeySealedWhenItComes()
{
    QVERIFY(QFile::remove(m_window->folder().file(QStringLiteral("myitems.dat"))));
    QVERIFY(QFile::remove(m_window->folder().file(QStringLiteral("settings.dat"))));
    const QString sealedA = stored(Password, 0);
    const QString backup = m_window->folder().file(BackupFileName);
    const auto backedUp = [&](int row) {
        const ScopedConnection connection(backup);
        QSqlQuery query(connection.db());
        query.exec(QStringLiteral("SELECT password FROM affilates ORDER BY id"));
        for (int i = 0; i <= row; ++i)
            query.next();
        return query.value(0).toString();
    };
    KeyringPause pause;
    QVERIFY(pause.holds());
    showWindows();
    QCOMPARE(m_window->folder().rowCount(Affilates), 0);
    QCOMPARE(backedUp(1), QStringLiteral("plain-b"));

    pause.resume();
    QTRY_VERIFY_WITH_TIMEOUT(!affiliates().codecPending(), answerWithin);

    QVERIFY(PasswordCodec::isCiphertext(backedUp(1)));
    QCOMPARE(backedUp(0), sealedA);
    QCOMPARE(m_window->messages(), QStringList());
}

QTEST_MAIN(TestKeyArrival)
#include "tst_keyarrival.moc"
