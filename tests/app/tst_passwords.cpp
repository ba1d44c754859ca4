// The "Password" box and the passwords at rest, used as a user would: typed
// into the affiliate pane, saved, read back by a later start; masked unless
// revealed; copied out as a secret for clipboard managers; locked where this
// computer cannot open them. The key is found as on a computer without a
// credential store: in a key file of the user's own.
#include "catalogue/Catalogue.h"
#include "desktop/SecretClipboard.h"
#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "store/Table.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTesting.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"
#include "window/PasswordEdit.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

const QString Affilates = QStringLiteral("affilates");
const QString Password = QStringLiteral("password");
const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\t\tPlanA1\r\n\tShopB\r\n\tShopC\r\n");
const QByteArray RecordFile("-1\r\n1\r\n1\r\n2\r\n3\r\n");

int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QStringList keyFiles()
{
    return QDir(KeyFile::folder()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// The cases of a key kept in the key file, which stands in for a missing
// credential store: Linux may have none, Windows always has its Credential
// Manager (tests/store/tst_wincredentials.cpp tries it).
#ifdef Q_OS_WIN
#define NEEDS_KEY_FILE() QSKIP("Windows always has a credential store: no key file is made")
#else
#define NEEDS_KEY_FILE() ((void)0)
#endif

class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyFileAtStartupAndReadBack();
    void nothingInTheClear();
    void maskedAgain_data();
    void maskedAgain();
    void copyPassword_data();
    void copyPassword();
    void leavingTheProgram_data();
    void leavingTheProgram();
    void lockedRow_data();
    void lockedRow();
    void refusedSealingIsShown();
    void halfACharacterIsRefusedOnSave();

private:
    void click(const QString &caption);
    void typePassword(const QString &text);
    void clickReveal();
    PasswordEdit *box() const;
    const ProgramFolder &folder() const { return m_window->folder(); }
    QString stored(const QString &column, int row) const;

    QTemporaryDir m_home;
    std::unique_ptr<WindowFixture> m_window;
};

void TestPasswords::initTestCase()
{
    QVERIFY(m_home.isValid());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("ORVANTA_USER_FOLDER",
            QFile::encodeName(m_home.filePath(QStringLiteral("data/Orvanta"))));
    QVERIFY(KeyFile::folder().startsWith(m_home.path()));
}

void TestPasswords::init()
{
    QDir(QFileInfo(KeyFile::folder()).path()).removeRecursively();
    m_window = std::make_unique<WindowFixture>();
    folder().write(QStringLiteral("myitems.dat"), TreeFile);
    folder().write(QStringLiteral("settings.dat"), RecordFile);
    folder().addRows(Affilates,
                     {QStringLiteral("ShopA"), QStringLiteral("ShopB"), QStringLiteral("ShopC")});
    folder().addRows(QStringLiteral("program"), {QStringLiteral("PlanA1")});
}

void TestPasswords::cleanup()
{
    m_window.reset();
}

void TestPasswords::click(const QString &caption)
{
    clickNode(*treeOf(*m_window->mainWindow()), caption);
}

// Replaces the box's text by typing, as the user would.
void TestPasswords::typePassword(const QString &text)
{
    QVERIFY(box()->isVisible());
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(10, box()->height() / 2));
    QCOMPARE(QApplication::focusWidget(), box());
    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    // keyClicks() takes Latin-1 alone: other letters come as the text of a key.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The eye inside the box.
void TestPasswords::clickReveal()
{
    QToolButton *eye = nullptr;
    for (QToolButton *button : box()->findChildren<QToolButton *>()) {
        if (button->defaultAction() == box()->revealAction())
            eye = button;
    }
    QVERIFY(eye && eye->isVisible());
    QTest::mouseClick(eye, Qt::LeftButton);
}

PasswordEdit *TestPasswords::box() const
{
    return qobject_cast<PasswordEdit *>(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit5"));
}

QString TestPasswords::stored(const QString &column, int row) const
{
    return folder()
        .column(Affilates, column)
        .at(static_cast<std::size_t>(row))
        .value_or(QStringLiteral("<null>"));
}

// No credential store answers: the key goes to a file of the user's alone,
// outside the program folder, once the absent store has said so, never inside
// start-up; plain text already in the file is sealed only then; a second start
// opens what the first wrote.
void TestPasswords::keyFileAtStartupAndReadBack()
{
    NEEDS_KEY_FILE();
    folder().exec(QStringLiteral("UPDATE affilates SET password = 'plain-c' WHERE name = 'ShopC'"));
    const QStringList entriesBefore = folder().entries();
    m_window->openWindows();
    const Table &affiliates = m_window->mainWindow()->catalogue().affiliates();
    QVERIFY(affiliates.codecPending());
    QCOMPARE(stored(Password, 2), QStringLiteral("plain-c"));
    QVERIFY(keyFiles().isEmpty());
    m_window->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
    QTRY_VERIFY(!affiliates.codecPending());

    const QStringList keys = keyFiles();
    QCOMPARE(keys.size(), 1);
    const QString keyPath = KeyFile::folder() + QLatin1Char('/') + keys.front();
    QCOMPARE(modeOf(keyPath), 0600);
    QVERIFY(
        !QFileInfo(keyPath).canonicalFilePath().startsWith(QDir(folder().path()).canonicalPath()));
    QCOMPARE(folder().column(QStringLiteral("orvanta_datakey"), QStringLiteral("keyid")),
             (std::vector<std::optional<QString>>{QFileInfo(keys.front()).completeBaseName()}));
    QCOMPARE(folder().entries(), entriesBefore);
    QVERIFY(PasswordCodec::isCiphertext(stored(Password, 2)));

    click(QStringLiteral("ShopC"));
    QCOMPARE(box()->text(), QStringLiteral("plain-c"));
    click(QStringLiteral("ShopA"));
    typePassword(QStringLiteral("first start"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    m_window->closeWindows();

    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    QCOMPARE(box()->text(), QStringLiteral("first start"));
    QVERIFY(!box()->isReadOnly());
    click(QStringLiteral("ShopC"));
    QCOMPARE(box()->text(), QStringLiteral("plain-c"));
    QCOMPARE(keyFiles(), keys);
}

// Passwords typed and saved, or written by the lookup of the next click, reach
// no file of the program folder as text.
void TestPasswords::nothingInTheClear()
{
    const QStringList secrets{QStringLiteral("Zq7-unique-alpha-1138"),
                              QStringLiteral("Пароль-ünïque-beta"),
                              QStringLiteral("Zq7-unique-gamma-2187")};
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    typePassword(secrets[0]);
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    click(QStringLiteral("ShopB"));
    typePassword(secrets[1]);
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    click(QStringLiteral("ShopC"));
    typePassword(secrets[2]);
    click(QStringLiteral("ShopA")); // the lookup writes ShopC's edit
    QCOMPARE(box()->text(), secrets[0]);
    click(QStringLiteral("ShopC"));
    QCOMPARE(box()->text(), secrets[2]);
    m_window->closeWindows();

    for (int row = 0; row < 3; ++row)
        QVERIFY(PasswordCodec::isCiphertext(stored(Password, row)));
    const QStringList files = folder().entries();
    QVERIFY(files.contains(QStringLiteral("affilates.dat")));
    for (const QString &file : files) {
        const QByteArray bytes = folder().read(file);
        for (const QString &secret : secrets)
            QVERIFY2(!bytes.contains(secret.toUtf8()),
                     qPrintable(file + QLatin1Char(' ') + secret));
    }
}

void TestPasswords::maskedAgain_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("another affiliate clicked") << QStringLiteral("ShopB");
    QTest::newRow("the same node clicked again") << QStringLiteral("ShopA");
    QTest::newRow("a program shown: the pane is hidden") << QStringLiteral("PlanA1");
    QTest::newRow("Save changes") << QStringLiteral("save");
}

// Masked at first, revealed by the eye while it is on, masked again by each
// of the moves that give the box a row anew or hide it.
void TestPasswords::maskedAgain()
{
    QFETCH(QString, then);
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    typePassword(QStringLiteral("pw-a"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);

    QCOMPARE(box()->echoMode(), QLineEdit::Password);
    QVERIFY(!box()->displayText().contains(QStringLiteral("pw-a")));
    clickReveal();
    QCOMPARE(box()->echoMode(), QLineEdit::Normal);
    QCOMPARE(box()->displayText(), QStringLiteral("pw-a"));
    QVERIFY(box()->revealAction()->isChecked());

    if (then == QLatin1String("save"))
        QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    else
        click(then);

    QCOMPARE(box()->echoMode(), QLineEdit::Password);
    QVERIFY(!box()->revealAction()->isChecked());
    click(QStringLiteral("ShopA"));
    QCOMPARE(box()->echoMode(), QLineEdit::Password);
    QCOMPARE(box()->text(), QStringLiteral("pw-a"));
}

void TestPasswords::copyPassword_data()
{
    QTest::addColumn<QString>("how"); // a key, or "menu:" and an item of the box's menu
    QTest::addColumn<bool>("revealed");

    for (const bool revealed : {false, true}) {
        const char *shown = revealed ? "shown" : "masked";
        QTest::addRow("Ctrl+C, %s", shown) << "Ctrl+C" << revealed;
        QTest::addRow("Ctrl+Insert, %s", shown) << "Ctrl+Ins" << revealed;
        QTest::addRow("Copy password, %s", shown) << "menu:Copy password" << revealed;
        QTest::addRow("the menu's own Copy, %s", shown) << "menu:Copy" << revealed;
    }
}

// The whole password, typed and not yet saved, reaches the clipboard marked
// as a secret, whether the box shows it or not and whatever part of it is
// selected; the box itself stays as it was. The menu's own "Copy" does what
// Ctrl+C does, never greyed out beside it.
void TestPasswords::copyPassword()
{
    QFETCH(QString, how);
    QFETCH(bool, revealed);
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    typePassword(QStringLiteral("pw-copy"));
    if (revealed)
        clickReveal();
    QTest::keyClick(box(), Qt::Key_Home);
    QTest::keyClick(box(), Qt::Key_Right, Qt::ShiftModifier);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));

    if (how.startsWith(QLatin1String("menu:"))) {
        QMenu *menu = openContextMenu(box());
        QVERIFY(menu);
        const QAction *ownCopy = menuItem(*menu, QStringLiteral("Copy"));
        QVERIFY(ownCopy);
        QVERIFY(ownCopy->isEnabled());
        chooseMenuItem(menu, how.mid(5));
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QTest::keySequence(box(), QKeySequence(how));
    }

    const QMimeData *copied = clipboard->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), QStringLiteral("pw-copy"));
    QCOMPARE(copied->data(SecretClipboard::HintFormat), QByteArray("secret"));
    QCOMPARE(box()->text(), QStringLiteral("pw-copy"));
    QCOMPARE(box()->selectedText(), QStringLiteral("p"));
    QCOMPARE(box()->echoMode(), revealed ? QLineEdit::Normal : QLineEdit::Password);
    QCOMPARE(box()->toolTip(), QString());
    QCOMPARE(m_window->messages(), QStringList());

    // Saved as typed: the copy neither ended nor changed the edit.
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    click(QStringLiteral("ShopA"));
    QCOMPARE(box()->text(), QStringLiteral("pw-copy"));
}

void TestPasswords::leavingTheProgram_data()
{
    QTest::addColumn<bool>("usernameAfter");
    QTest::newRow("the password still held: cleared") << false;
    QTest::newRow("a username copied after it: left") << true;
}

// The event loop ends as when the main window closes: a copied password still
// on the clipboard goes with the program, anything copied after it stays.
void TestPasswords::leavingTheProgram()
{
    QFETCH(bool, usernameAfter);
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    typePassword(QStringLiteral("pw-leave"));
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pw-leave"));
    if (usernameAfter) {
        QLineEdit *username = control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit4");
        QTest::mouseClick(username, Qt::LeftButton);
        QTest::keyClicks(username, QStringLiteral("ann"));
        chooseMenuItem(openContextMenu(username), QStringLiteral("Copy username"));
    }

    // Quitting closes the main window, which asks about the typed password.
    m_window->answers() << SaveAnswer::Discard;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             usernameAfter ? QStringLiteral("ann") : QString());
}

void TestPasswords::lockedRow_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("value moved from another row") << QStringLiteral("moved");
    QTest::newRow("key not on this computer") << QStringLiteral("no key");
    QTest::newRow("key file readable by others") << QStringLiteral("open key file");
}

// A password this computer cannot open: the box says so and takes no typing,
// the stored value stays byte for byte, the row's other fields are saved.
void TestPasswords::lockedRow()
{
    NEEDS_KEY_FILE();
    QFETCH(QString, cause);
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    typePassword(QStringLiteral("pw-a"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    click(QStringLiteral("ShopB"));
    typePassword(QStringLiteral("pw-b"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    m_window->closeWindows();
    if (cause == QLatin1String("moved")) {
        folder().exec(QStringLiteral("UPDATE affilates SET password = (SELECT password FROM "
                                     "affilates WHERE name = 'ShopA') WHERE name = 'ShopB'"));
    }
    const QStringList keysBefore = keyFiles();
    QCOMPARE(keysBefore.size(), 1);
    const QString keyPath = KeyFile::folder() + QLatin1Char('/') + keysBefore.front();
    if (cause == QLatin1String("no key")) {
        QVERIFY(QDir(KeyFile::folder()).removeRecursively());
    } else if (cause == QLatin1String("open key file")) {
        QVERIFY(QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
    }
    const QString lockedBytes = stored(Password, 1);

    m_window->openExpanded();
    click(QStringLiteral("ShopB"));
    QVERIFY(control<QFrame>(*m_window->mainWindow(), "Panel3")->isVisible());
    QVERIFY(box()->isReadOnly());
    QCOMPARE(box()->text(), QString());
    QCOMPARE(box()->placeholderText(), PasswordEdit::LockedNotice);
    // Where the key is not at hand, the tooltip says why after the explanation.
    const QString why = cause == QLatin1String("moved")    ? QString()
                        : cause == QLatin1String("no key") ? QStringLiteral("not on this computer")
                                                           : QStringLiteral("other users");
    if (why.isEmpty()) {
        QCOMPARE(box()->toolTip(), PasswordEdit::LockedExplanation);
    } else {
        QVERIFY2(box()->toolTip().startsWith(PasswordEdit::LockedExplanation + QLatin1Char('\n')),
                 qPrintable(box()->toolTip()));
        QVERIFY2(box()->toolTip().contains(why), qPrintable(box()->toolTip()));
        QVERIFY2(box()->toolTip().contains(keyPath), qPrintable(box()->toolTip()));
    }
    QVERIFY(!box()->revealAction()->isVisible());
    // Nothing to copy: the clipboard keeps what it held, and the notice says why.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(box(), Qt::LeftButton);
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(box()->placeholderText(), PasswordEdit::NotCopiedNotice);
    click(QStringLiteral("ShopB"));
    QCOMPARE(box()->placeholderText(), PasswordEdit::LockedNotice);
    chooseMenuItem(openContextMenu(box()), QStringLiteral("Copy password"));
    QCOMPARE(box()->placeholderText(), PasswordEdit::NotCopiedNotice);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(box()->toolTip().startsWith(PasswordEdit::LockedExplanation));
    QTest::mouseClick(box(), Qt::LeftButton);
    QTest::keyClicks(box(), QStringLiteral("typed"));
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box()->text(), QString());
    QCOMPARE(m_window->mainWindow()->catalogue().affiliates().state(), Table::State::Browse);

    QTest::mouseClick(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit4"), Qt::LeftButton);
    QTest::keyClicks(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit4"),
                     QStringLiteral("user-b"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    QCOMPARE(stored(QStringLiteral("username"), 1), QStringLiteral("user-b"));
    QCOMPARE(stored(Password, 1), lockedBytes);
    QVERIFY(box()->isReadOnly());
    QCOMPARE(box()->placeholderText(), PasswordEdit::LockedNotice);

    // Its neighbour opens where the key is here, and is locked with it where not.
    click(QStringLiteral("ShopA"));
    const bool keyHere = cause == QLatin1String("moved");
    QCOMPARE(box()->isReadOnly(), !keyHere);
    QCOMPARE(box()->text(), keyHere ? QStringLiteral("pw-a") : QString());
    QCOMPARE(box()->placeholderText(), keyHere ? QString() : PasswordEdit::LockedNotice);
    QCOMPARE(box()->revealAction()->isVisible(), keyHere);
    m_window->closeWindows();
    // No key was made in place of the missing or refused one.
    QCOMPARE(keyFiles(), cause == QLatin1String("no key") ? QStringList() : keysBefore);
    QCOMPARE(m_window->messages(), QStringList());
}

// The key is there but the file refuses to seal the plain text it holds: the
// engine's words reach the application error box, every password stays
// locked and says why, and the other fields are saved as ever.
void TestPasswords::refusedSealingIsShown()
{
    NEEDS_KEY_FILE();
    m_window->openExpanded();
    m_window->closeWindows();
    folder().exec(QStringLiteral("UPDATE affilates SET password = 'plain-c' WHERE name = 'ShopC'"));
    folder().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF password ON affilates "
                                 "WHEN NEW.password <> OLD.password "
                                 "BEGIN SELECT RAISE(ABORT, 'sealing refused'); END"));

    m_window->openWindows();
    QCOMPARE(m_window->messages(), QStringList{QStringLiteral("Orvanta|sealing refused.")});
    m_window->messages().clear();
    m_window->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
    click(QStringLiteral("ShopC"));
    QVERIFY(box()->isReadOnly());
    QCOMPARE(box()->placeholderText(), PasswordEdit::LockedNotice);
    QVERIFY2(box()->toolTip().contains(QStringLiteral("sealing refused")),
             qPrintable(box()->toolTip()));
    QTest::mouseClick(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit4"), Qt::LeftButton);
    QTest::keyClicks(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit4"),
                     QStringLiteral("user-c"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    QCOMPARE(stored(QStringLiteral("username"), 2), QStringLiteral("user-c"));
    QCOMPARE(stored(Password, 2), QStringLiteral("plain-c"));
    QCOMPARE(m_window->messages(), QStringList());
}

// A password with half of a character in it is refused at "Save changes" in
// the application error box; the box keeps what was typed, and the corrected
// password saves.
void TestPasswords::halfACharacterIsRefusedOnSave()
{
    m_window->openExpanded();
    click(QStringLiteral("ShopA"));
    const QString typed = QStringLiteral("pw") + QChar(0xD83D) + QStringLiteral("1");
    // Pasted: typing drops half a character, another program's text may
    // hold one.
    typePassword(QString());
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box()->text(), typed);
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);

    QCOMPARE(m_window->messages(),
             QStringList{QStringLiteral("Orvanta|The password cannot be saved: it holds half of "
                                        "a character (a lone surrogate). Correct it and save "
                                        "again.")});
    QCOMPARE(box()->text(), typed);
    QCOMPARE(stored(Password, 0), QStringLiteral("<null>"));
    m_window->messages().clear();

    typePassword(QStringLiteral("pw1"));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(PasswordCodec::isCiphertext(stored(Password, 0)));
}

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
