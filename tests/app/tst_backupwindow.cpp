// "Back up..." in the tree's menu, chosen as a user does: the folder asked
// for, the question about the passwords' key, and the closing message that
// names the new folder.
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueBackup.h"
#include "catalogue/Paths.h"
#include "tests/support/WindowTesting.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tabs give the depth, so PlanA sits under ShopA. The text is 39 bytes with its CRLF endings, the
// size the backed-up copy must match.
const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n");
const QByteArray RecordFile("-1\r\n1\r\n1\r\n2\r\n");

} // namespace

class TestBackUpWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backUpFromTheMenu_data();
    void backUpFromTheMenu();
    void cancelledFolderMakesNothing();

private:
    void chooseBackUp();

    std::unique_ptr<WindowFixture> m_window;
    // Lives as long as the test object, so the test rows share one folder and cleanup() has to
    // empty it between them.
    QTemporaryDir m_target;
};

void TestBackUpWindow::init()
{
    QVERIFY(m_target.isValid());
    m_window = std::make_unique<WindowFixture>();
    ProgramFolder &folder = m_window->folder();
    folder.write(QStringLiteral("myitems.dat"), TreeFile);
    folder.write(QStringLiteral("settings.dat"), RecordFile);
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    folder.addRows(QStringLiteral("program"), {QStringLiteral("PlanA")});
    m_window->openExpanded();
}

void TestBackUpWindow::cleanup()
{
    m_window.reset();
    // removeRecursively() deletes the folder itself as well, so it is made again for the next
    // test. isValid() in init() only tells whether the folder was first created and would not
    // notice it gone.
    QDir(m_target.path()).removeRecursively();
    QDir().mkpath(m_target.path());
}

// A right click in the tree, and the item.
void TestBackUpWindow::chooseBackUp()
{
    chooseTreeMenuItem(*m_window->mainWindow(), QPoint(20, 5), QStringLiteral("Back up..."));
}

void TestBackUpWindow::backUpFromTheMenu_data()
{
    QTest::addColumn<bool>("withKey");
    QTest::newRow("without the key") << false;
    QTest::newRow("with the key") << true;
}

void TestBackUpWindow::backUpFromTheMenu()
{
    QFETCH(bool, withKey);
    MessageRecorder &recorder = m_window->recorder();
    // Both answers are set before the menu item is chosen, because the questions come up while the
    // backup runs.
    recorder.chosenFiles = {m_target.path()};
    recorder.proceedAnswers = {withKey};
    chooseBackUp();
    QCOMPARE(recorder.fileTitles, QStringList{QStringLiteral("Back up the catalogue into")});
    // Runs the event loop until both messages are in or the wait times out; the indexes 0 and 1
    // below rely on this count.
    QTRY_COMPARE(m_window->messages().size(), 2);
    QVERIFY2(m_window->messages()[0].startsWith(
                 QStringLiteral("Orvanta|Include the passwords' key in the backup?")),
             qPrintable(m_window->messages()[0]));

    const QStringList made = QDir(m_target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A failed compare leaves the test here, so front() is never called on an empty list.
    QCOMPARE(made.size(), 1);
    const QString backup = m_target.filePath(made.front());
    // The details, to copy: the folder and the files it holds.
    const QString native = QDir::toNativeSeparators(backup);
    // The order matters, as the names are joined and compared as one text.
    const QStringList files{QStringLiteral("affilates.dat"), QStringLiteral("myitems.dat"),
                            QStringLiteral("settings.dat")};
    QStringList details{native};
    details << files;
    if (withKey) {
        const QStringList keys =
            QDir(backup + QLatin1Char('/') + BackupKeysFolder).entryList(QDir::Files);
        QCOMPARE(keys.size(), 1);
        // Index 2 puts the key between affilates.dat and myitems.dat, since index 0 is the backup
        // folder's path. The list then has five lines instead of four.
        details.insert(2, QDir::toNativeSeparators(BackupKeysFolder + QLatin1Char('/') + keys[0]));
    }
    QCOMPARE(m_window->messages()[1],
             QStringLiteral("Orvanta|The catalogue is backed up in \"%1\".\n\n").arg(native) +
                 details.join(QLatin1Char('\n')));
    QCOMPARE(QFile(backup + QLatin1Char('/') + QStringLiteral("myitems.dat")).size(),
             qint64(TreeFile.size()));
    QVERIFY(QFileInfo(backup + QLatin1Char('/') + DataFileName).isFile());
    // Without the key even an empty keys folder is a failure.
    QCOMPARE(QDir(backup + QLatin1Char('/') + BackupKeysFolder).exists(), withKey);
}

// The folder dialog cancelled: nothing asked further, nothing made.
void TestBackUpWindow::cancelledFolderMakesNothing()
{
    chooseBackUp();
    // The one title shows that the menu item did reach the folder dialog, so the empty results
    // below come from the cancelling.
    QCOMPARE(m_window->recorder().fileTitles.size(), 1);
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(QDir(m_target.path()).isEmpty(), true);
}

QTEST_MAIN(TestBackUpWindow)
#include "tst_backupwindow.moc"
