// One running copy per catalogue, two copies in one process: a second claim
// on a folder hands over to the first, which comes to the front; other
// folders are claimed apart; what a killed copy leaves does not block, a
// running copy's lock holds however old, and a copy that does not answer is
// told apart from one that does.
#include "ProgramFolder.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <chrono>

#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

Q_DECLARE_METATYPE(SingleInstance::Claim)

namespace {

// How long a claim in these tests waits for a copy that does not answer.
constexpr auto Patience = 300ms;

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondClaimOnAFolder_data();
    void secondClaimOnAFolder();
    void runningCopyComesToTheFront_data();
    void runningCopyComesToTheFront();
    void copyThatDoesNotAnswer_data();
    void copyThatDoesNotAnswer();
    void copyEndingMeanwhileLeavesTheFolder();
    void killedCopyDoesNotBlock();
    void oldLockOfARunningCopyHolds();
    void socketThatCannotBeMadeFails();

private:
    // The names a claim on this folder uses in the runtime folder; none is
    // left once the claim has gone.
    QStringList namesFor(const QString &folder);
    QString runtimeFile(const QString &name) const { return m_runtime.filePath(name); }
    QStringList runtimeEntries() const;

    QTemporaryDir m_runtime;
};

QStringList TestSingleInstance::runtimeEntries() const
{
    // Sockets are listed with the system entries.
    return QDir(m_runtime.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                   QDir::Name);
}

QStringList TestSingleInstance::namesFor(const QString &folder)
{
    QStringList names;
    {
        SingleInstance probe(folder);
        if (probe.claim(Patience) != Claim::Won)
            return {};
        names = runtimeEntries();
    }
    return runtimeEntries().isEmpty() ? names : QStringList();
}

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestSingleInstance::cleanup()
{
    QCOMPARE(runtimeEntries(), QStringList());
}

void TestSingleInstance::secondClaimOnAFolder_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<Claim>("expected");

    QTest::newRow("the same path") << QStringLiteral("%1/") << Claim::HandedOver;
    QTest::newRow("no trailing separator") << QStringLiteral("%1") << Claim::HandedOver;
    QTest::newRow("through a link") << QStringLiteral("%1-link/") << Claim::HandedOver;
    QTest::newRow("with a dot step") << QStringLiteral("%1/./") << Claim::HandedOver;
    QTest::newRow("another folder") << QStringLiteral("%1-other/") << Claim::Won;
}

// The first copy's window shows only when the second handed over to it.
void TestSingleInstance::secondClaimOnAFolder()
{
    QFETCH(QString, spelling);
    QFETCH(Claim, expected);

    const ProgramFolder folder;
    const QString base = QDir::cleanPath(folder.path());
    QVERIFY(QFile::link(base, base + QStringLiteral("-link")));
    QVERIFY(QDir().mkdir(base + QStringLiteral("-other")));
    const QStringList entries = folder.entries();

    QWidget window;
    {
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(Patience), Claim::Won);
        first.setWindow(&window);
        SingleInstance second(spelling.arg(base));
        QCOMPARE(second.claim(Patience), expected);
        QCOMPARE(window.isVisible(), expected == Claim::HandedOver);
    }
    QVERIFY(QFile::remove(base + QStringLiteral("-link")));
    QVERIFY(QDir().rmdir(base + QStringLiteral("-other")));
    QCOMPARE(folder.entries(), entries);
}

void TestSingleInstance::runningCopyComesToTheFront_data()
{
    QTest::addColumn<Qt::WindowStates>("before");
    QTest::addColumn<bool>("windowGiven");
    QTest::addColumn<bool>("boxWaits");
    QTest::addColumn<Qt::WindowStates>("after");

    QTest::newRow("behind another window")
        << Qt::WindowStates() << true << false << Qt::WindowStates();
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << true << false
                               << Qt::WindowStates();
    QTest::newRow("minimised from maximised") << (Qt::WindowMaximized | Qt::WindowMinimized) << true
                                              << false << Qt::WindowStates(Qt::WindowMaximized);
    // A message box that waits for an answer (start-up's, or an error's) is
    // what the user has to see first.
    QTest::newRow("a box waits, during start-up")
        << Qt::WindowStates() << false << true << Qt::WindowStates();
    QTest::newRow("a box waits over the window")
        << Qt::WindowStates() << true << true << Qt::WindowStates();
}

void TestSingleInstance::runningCopyComesToTheFront()
{
    QFETCH(Qt::WindowStates, before);
    QFETCH(bool, windowGiven);
    QFETCH(bool, boxWaits);
    QFETCH(Qt::WindowStates, after);

    const ProgramFolder folder;
    QWidget window;
    window.setWindowState(before);
    window.show();
    QDialog box(&window);
    box.setWindowModality(Qt::WindowModal);
    if (boxWaits)
        box.show();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);

    SingleInstance first(folder.path());
    QCOMPARE(first.claim(Patience), Claim::Won);
    if (windowGiven)
        first.setWindow(&window);
    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::HandedOver);
    QCOMPARE(window.windowState() & ~Qt::WindowActive, after);
    QTRY_COMPARE(QApplication::activeWindow(), boxWaits ? &box : &window);
}

void TestSingleInstance::copyThatDoesNotAnswer_data()
{
    QTest::addColumn<bool>("listening");

    QTest::newRow("lock held, no socket") << false;
    QTest::newRow("lock held, socket never answers") << true;
}

// The lock is another copy's, and it answers nothing within the patience.
void TestSingleInstance::copyThatDoesNotAnswer()
{
    QFETCH(bool, listening);

    const ProgramFolder folder;
    const QStringList names = namesFor(folder.path());
    QCOMPARE(names.size(), 2);
    const QString lockName = runtimeFile(names.filter(QStringLiteral(".lock")).value(0));
    const QString socketName = runtimeFile(names.filter(QStringLiteral(".socket")).value(0));

    QLockFile held(lockName);
    QVERIFY(held.tryLock());
    QLocalServer silent;
    if (listening)
        QVERIFY(silent.listen(socketName));

    QElapsedTimer waited;
    waited.start();
    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::Unreachable);
    QVERIFY(waited.elapsed() >= Patience.count());
}

// A copy that still held the lock when this one started, and ends while this
// one waits: this one claims the folder.
void TestSingleInstance::copyEndingMeanwhileLeavesTheFolder()
{
    const ProgramFolder folder;
    const QStringList names = namesFor(folder.path());
    QLockFile held(runtimeFile(names.filter(QStringLiteral(".lock")).value(0)));
    QVERIFY(held.tryLock());
    QTimer::singleShot(Patience / 3, [&held] { held.unlock(); });

    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::Won);
}

// A copy ended without cleaning up (as a killed one does) leaves its lock and
// its socket; the next claim takes both over.
void TestSingleInstance::killedCopyDoesNotBlock()
{
    const ProgramFolder folder;
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        SingleInstance killed(folder.path());
        _exit(killed.claim(Patience) == Claim::Won ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(runtimeEntries().size(), 2);

    QWidget window;
    {
        SingleInstance next(folder.path());
        QCOMPARE(next.claim(Patience), Claim::Won);
        next.setWindow(&window);
        // It listens afresh: a third copy reaches it.
        SingleInstance third(folder.path());
        QCOMPARE(third.claim(Patience), Claim::HandedOver);
        QVERIFY(window.isVisible());
    }
}

// The running copy keeps its lock for the whole run, however long ago it was
// made.
void TestSingleInstance::oldLockOfARunningCopyHolds()
{
    const ProgramFolder folder;
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(Patience), Claim::Won);
    const QStringList lock = runtimeEntries().filter(QStringLiteral(".lock"));
    QCOMPARE(lock.size(), 1);
    QFile file(runtimeFile(lock.front()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                             QFileDevice::FileModificationTime));
    file.close();

    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::HandedOver);
}

// A runtime folder whose socket path is too long for the system: the claim
// fails with a reason, and leaves nothing.
void TestSingleInstance::socketThatCannotBeMadeFails()
{
    const QString deep = m_runtime.filePath(QString(100, QLatin1Char('d')));
    QVERIFY(QDir().mkdir(deep));
    QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    const ProgramFolder folder;
    {
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(Patience), Claim::Failed);
        QVERIFY2(first.errorString().startsWith(QStringLiteral("Cannot listen on ") + deep),
                 qPrintable(first.errorString()));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(QDir(deep).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(QDir().rmdir(deep));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
