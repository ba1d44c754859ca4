// A start-up that could not read the whole catalogue: the window shows what
// did load, and no command of that run changes a row or a file.
#include "catalogue/Catalogue.h"
#include "catalogue/CommandUnit.h"
#include "catalogue/Paths.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "store/PendingCommand.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

const QString ReadOnly = QStringLiteral(
    "Orvanta|The catalogue could not be read at start-up, so nothing will be changed until "
    "Orvanta is started again and its data file opens.");

const QByteArray ThreeNodes("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n");
const QByteArray ThreeNumbers("-1\r\n1\r\n1\r\n");

void fillCatalogue(const ProgramFolder &folder)
{
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA")});
    folder.addRows(QStringLiteral("program"), {QStringLiteral("PlanB")});
    folder.write(QStringLiteral("myitems.dat"), ThreeNodes);
    folder.write(QStringLiteral("settings.dat"), ThreeNumbers);
}

// The catalogue as an add of the affiliate ShopD left it when the program
// stopped after its row and its record reached the data file, before either
// tree file was put in place.
const QByteArray FourNodes("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n\tShopD\r\n");
const QByteArray FourNumbers("-1\r\n1\r\n1\r\n2\r\n");

void leaveAnAddUnfinished(const ProgramFolder &folder)
{
    const QString tree = QStringLiteral("myitems.dat.StOp01");
    const QString numbers = QStringLiteral("settings.dat.StOp02");
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("ShopD")});
    folder.write(tree, FourNodes);
    folder.write(numbers, FourNumbers);
    const ScopedConnection connection(folder.file(DataFileName));
    PendingCommand::write(connection.db(), CommandUnit::record({tree, numbers}));
}

using Damage = std::function<void(const ProgramFolder &)>;

// The names of a table in a data file apart from the fixture's own.
QStringList namesIn(const QString &dataFile, const QString &table)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), dataFile);
        db.setDatabaseName(dataFile);
        if (!db.open())
            return {QStringLiteral("cannot open ") + dataFile};
        QSqlQuery q(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table), db);
        while (q.next())
            names << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(dataFile);
    return names;
}

} // namespace

class TestReadOnly : public QObject
{
    Q_OBJECT

private slots:
    void commandsChangeNothing_data();
    void commandsChangeNothing();
    void unfinishedCommandThatCannotBeFinished_data();
    void unfinishedCommandThatCannotBeFinished();
    void lockedDataFileIsWaitedForOnce();
    void emptiedDataFileIsBackedUp();
    void noWipeWithoutItsBackup();
    void lockDuringACommandIsWaitedForOnce_data();
    void lockDuringACommandIsWaitedForOnce();

private:
    // Gives every command that writes, one after the other; each must show
    // the read-only error alone.
    // typeIn: the node whose pane is typed in, none when no node has a pane.
    void giveEveryWritingCommand(WindowFixture &fixture, const QString &typeIn);
    void expectOnly(WindowFixture &fixture, const QString &message);
};

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(MainWindow::DetailPanes)

void TestReadOnly::expectOnly(WindowFixture &fixture, const QString &message)
{
    QCOMPARE(fixture.messages(), QStringList{message});
    fixture.messages().clear();
}

void TestReadOnly::giveEveryWritingCommand(WindowFixture &fixture, const QString &typeIn)
{
    // Right after start nothing is selected.
    for (AddDialog *dialog : {static_cast<AddDialog *>(fixture.addAffiliateDialog()),
                              static_cast<AddDialog *>(fixture.addProgramDialog())}) {
        dialog->showModeless();
        QTest::keyClicks(dialog->nameEdit, QStringLiteral("New"));
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        expectOnly(fixture, ReadOnly);
        QCOMPARE(dialog->nameEdit->text(), QStringLiteral("New"));
        dialog->close();
    }

    if (treeOf(*fixture.mainWindow())->nodes().count() > 0) {
        clickNode(*treeOf(*fixture.mainWindow()), RootCaption);
        control<QAction>(*fixture.mainWindow(), "Addaffilateprogram1")->trigger();
        fixture.addProgramDialog()->nameEdit->setText(QStringLiteral("Under the root"));
        QTest::mouseClick(fixture.addProgramDialog()->okButton, Qt::LeftButton);
        expectOnly(fixture, ReadOnly);
    }

    if (!typeIn.isEmpty()) {
        // What did load can be read, but typing there begins no edit.
        clickNode(*treeOf(*fixture.mainWindow()), typeIn);
        QVERIFY(control<QFrame>(*fixture.mainWindow(), "Panel3")->isVisible());
        const QString shown = control<BoundLineEdit>(*fixture.mainWindow(), "DBEdit2")->text();
        QTest::mouseClick(control<BoundLineEdit>(*fixture.mainWindow(), "DBEdit2"), Qt::LeftButton);
        QTest::keyClick(control<BoundLineEdit>(*fixture.mainWindow(), "DBEdit2"), Qt::Key_X);
        expectOnly(fixture, ReadOnly);
        QCOMPARE(control<BoundLineEdit>(*fixture.mainWindow(), "DBEdit2")->text(), shown);
        QTest::keyClick(control<BoundTextEdit>(*fixture.mainWindow(), "DBMemo1"), Qt::Key_Return);
        expectOnly(fixture, ReadOnly);
        QTest::mouseClick(control<QPushButton>(*fixture.mainWindow(), "Button2"), Qt::LeftButton);
        expectOnly(fixture, ReadOnly);
    }

    control<QAction>(*fixture.mainWindow(), "Removeselected1")->trigger();
    expectOnly(fixture, ReadOnly);
    // Said before a file is asked for, not after the user chose one.
    control<QAction>(*fixture.mainWindow(), "importAction")->trigger();
    expectOnly(fixture, ReadOnly);
    control<QPushButton>(*fixture.mainWindow(), "Button1")->click();
    expectOnly(fixture, ReadOnly);
    control<QPushButton>(*fixture.mainWindow(), "Button3")->click();
    expectOnly(fixture, ReadOnly);
    control<QPushButton>(*fixture.mainWindow(), "Button4")->click();
    expectOnly(fixture, ReadOnly);
}

void TestReadOnly::commandsChangeNothing_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("startupMessage");
    QTest::addColumn<QStringList>("tree"); // the captions the window shows
    // An affiliate typed into; none where only the root loaded, which shows
    // no row.
    QTest::addColumn<QString>("typeIn");
    // The program's window makes its panes after the first paint.
    QTest::addColumn<MainWindow::DetailPanes>("panes");
    const auto now = MainWindow::DetailPanes::WithWindow;

    const QStringList rootAlone{RootCaption};
    QTest::newRow("data file is not a database") << Damage([](const ProgramFolder &f) {
        f.write(DataFileName, "this is a text file, not a database\r\n");
    }) << QStringLiteral("Orvanta|file is not a database.")
                                                 << rootAlone << QString() << now;
    QTest::newRow("zero-byte data file")
        << Damage([](const ProgramFolder &f) { f.write(DataFileName, {}); })
        << QStringLiteral("Orvanta|no such table: affilates.") << rootAlone << QString() << now;
    QTest::newRow("table missing")
        << Damage([](const ProgramFolder &f) { f.exec(QStringLiteral("DROP TABLE program")); })
        << QStringLiteral("Orvanta|no such table: program.") << rootAlone << QString() << now;
    QTest::newRow("tree file line at a wrong level") << Damage([](const ProgramFolder &f) {
        f.write(QStringLiteral("myitems.dat"), "My Affilates\r\n\t\t\tDeep\r\n\tShopA\r\n");
    }) << QStringLiteral("Orvanta|Invalid level (3) for item \"Deep\"\n\nmyitems.dat in *")
                                                     << rootAlone << QString() << now;
    QTest::newRow("empty tree file: the designed root alone")
        << Damage([](const ProgramFolder &f) { f.write(QStringLiteral("myitems.dat"), {}); })
        << QStringLiteral("Orvanta|Invalid index.\n\nmyitems.dat in *") << rootAlone << QString()
        << now;
    // Typed into while read-only, also with the panes made after the first
    // paint, as the program's window makes them.
    for (const auto panes : {now, MainWindow::DetailPanes::AfterFirstPaint})
        QTest::addRow("record-number file too short%s",
                      panes == now ? "" : ", panes made after the first paint")
            << Damage([](const ProgramFolder &f) {
                   f.write(QStringLiteral("settings.dat"), "-1\r\n1\r\n");
               })
            << QStringLiteral("Orvanta|List index out of bounds (2)\n\nsettings.dat in *")
            << QStringList{RootCaption, QStringLiteral("ShopA"), QStringLiteral("PlanB")}
            << QStringLiteral("ShopA") << panes;
}

void TestReadOnly::commandsChangeNothing()
{
    QFETCH(Damage, damage);
    QFETCH(QString, startupMessage);
    QFETCH(QStringList, tree);
    QFETCH(QString, typeIn);
    QFETCH(MainWindow::DetailPanes, panes);

    WindowFixture fixture;
    fillCatalogue(fixture.folder());
    damage(fixture.folder());

    fixture.openWindows(panes);
    // A trailing "*" stands for any rest (the program folder's path).
    if (startupMessage.endsWith(QLatin1Char('*'))) {
        QCOMPARE(fixture.messages().size(), 1);
        QVERIFY2(fixture.messages().front().startsWith(startupMessage.chopped(1)),
                 qPrintable(fixture.messages().front()));
        fixture.messages().clear();
    } else {
        expectOnly(fixture, startupMessage);
    }
    // Taken once start-up is over: a data file that opens may have been
    // given its passwords' key record by then.
    const auto before = fixture.folder().snapshot();
    fixture.mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.mainWindow()));
    QStringList captions;
    for (CatalogueNode *node = treeOf(*fixture.mainWindow())->nodes().firstNode(); node;
         node = treeOf(*fixture.mainWindow())->nodes().nextNode(node))
        captions << node->caption();
    QCOMPARE(captions, tree);

    giveEveryWritingCommand(fixture, typeIn);
    fixture.closeWindows();
    QVERIFY(fixture.folder().snapshot() == before);
}

void TestReadOnly::unfinishedCommandThatCannotBeFinished_data()
{
    QTest::addColumn<bool>("folderReadOnly"); // else the data file
    QTest::addColumn<QString>("reason");      // how the message begins
    QTest::newRow("read-only data file")
        << false << QStringLiteral("Orvanta|attempt to write a readonly database.");
    // The engine's words differ with who is refused.
    QTest::newRow("read-only folder, the data file writable") << true << QStringLiteral("Orvanta|");
}

// A command a stop left recorded, on a data file or in a folder that cannot
// be written: the window shows the catalogue as the command left it, both
// panes read, every command that writes says so, and no file changes; the
// next start on a writable file finishes the command.
void TestReadOnly::unfinishedCommandThatCannotBeFinished()
{
    QFETCH(bool, folderReadOnly);
    QFETCH(QString, reason);
#ifdef Q_OS_WIN
    if (folderReadOnly)
        QSKIP("Windows has no read-only folder.");
#endif
    WindowFixture fixture;
    ProgramFolder &folder = fixture.folder();
    fillCatalogue(folder);
    leaveAnAddUnfinished(folder);
    const auto before = folder.snapshot();
    {
        std::optional<ReadOnlyFile> readOnlyFile;
#ifndef Q_OS_WIN
        std::optional<ReadOnlyFolder> readOnlyFolder;
        if (folderReadOnly) {
            readOnlyFolder.emplace(folder.path());
            if (!readOnlyFolder->holds())
                QSKIP("This system lets the test's user write in a read-only folder.");
        }
#endif
        if (!folderReadOnly) {
            folder.closeDataFile();
            readOnlyFile.emplace(folder.file(DataFileName));
            if (!readOnlyFile->holds())
                QSKIP("This system lets the test's user write a read-only file.");
        }

        fixture.openWindows();
        QCOMPARE(fixture.messages().size(), 1);
        const QString message = fixture.messages().front();
        fixture.messages().clear();
        QVERIFY2(message.startsWith(reason), qPrintable(message));
        QVERIFY2(message.endsWith(
                     QStringLiteral(".\n\nA change made before Orvanta last stopped is not "
                                    "finished on file, and it cannot be finished while "
                                    "affilates.dat or its folder %1 cannot be written. The "
                                    "catalogue is shown as that change left it, and nothing "
                                    "will be changed in this run. To finish it, close Orvanta, "
                                    "make the file and the folder writable, and start Orvanta "
                                    "again.")
                         .arg(QDir::toNativeSeparators(folder.path()))),
                 qPrintable(message));
        MainWindow &main = *fixture.mainWindow();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList captions;
        for (CatalogueNode *node = treeOf(main)->nodes().firstNode(); node;
             node = treeOf(main)->nodes().nextNode(node))
            captions << node->caption();
        QCOMPARE(captions, (QStringList{RootCaption, QStringLiteral("ShopA"),
                                        QStringLiteral("PlanB"), QStringLiteral("ShopD")}));

        clickNode(*treeOf(main), QStringLiteral("PlanB"));
        QVERIFY(control<QFrame>(main, "Panel4")->isVisible());
        QCOMPARE(control<BoundLineEdit>(main, "DBEdit6")->text(), QStringLiteral("PlanB"));
        clickNode(*treeOf(main), QStringLiteral("ShopD"));
        QVERIFY(control<QFrame>(main, "Panel3")->isVisible());
        QCOMPARE(control<BoundLineEdit>(main, "DBEdit1")->text(), QStringLiteral("ShopD"));
        giveEveryWritingCommand(fixture, QStringLiteral("ShopD"));
        fixture.closeWindows();
        QVERIFY(folder.snapshot() == before);
    }

    fixture.openExpanded();
    QVERIFY(nodeCalled(*treeOf(*fixture.mainWindow()), QStringLiteral("ShopD")));
    fixture.closeWindows();
    QCOMPARE(folder.read(QStringLiteral("myitems.dat")), FourNodes);
    QCOMPARE(folder.read(QStringLiteral("settings.dat")), FourNumbers);
    QCOMPARE(folder.entries(), (QStringList{DataFileName, QStringLiteral("myitems.dat"),
                                            QStringLiteral("settings.dat")}));
}

void TestReadOnly::lockedDataFileIsWaitedForOnce()
{
    WindowFixture fixture;
    fillCatalogue(fixture.folder());
    const auto before = fixture.folder().snapshot();

    // Another program holds the file under an exclusive lock while this one
    // starts, and lets go of it right after.
    fixture.folder().exec(QStringLiteral("BEGIN EXCLUSIVE"));
    fixture.folder().exec(QStringLiteral("UPDATE affilates SET notes = 'held' WHERE 0"));
    QElapsedTimer startup;
    startup.start();
    fixture.openWindows();
    const qint64 waited = startup.elapsed();
    fixture.folder().exec(QStringLiteral("COMMIT"));

    expectOnly(fixture, QStringLiteral("Orvanta|database is locked."));
    // One lock wait of five seconds, not one for each reader of the file.
    QVERIFY2(waited < 8000, qPrintable(QString::number(waited)));
    fixture.mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.mainWindow()));
    giveEveryWritingCommand(fixture, QString());
    fixture.closeWindows();
    QVERIFY(fixture.folder().snapshot() == before);

    // Once the file opens again, the whole catalogue is there.
    fixture.openExpanded();
    QCOMPARE(fixture.mainWindow()->catalogue().affiliates().rowCount(), 1);
    QCOMPARE(fixture.mainWindow()->catalogue().programs().rowCount(), 1);
    QVERIFY(nodeCalled(*treeOf(*fixture.mainWindow()), QStringLiteral("PlanB")));
}

void TestReadOnly::emptiedDataFileIsBackedUp()
{
    // A data file brought back without its tree files: start-up empties it
    // as on every fresh start, but keeps a whole copy beside it first.
    WindowFixture fixture;
    fixture.folder().addRows(QStringLiteral("affilates"),
                             {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    fixture.folder().addRows(QStringLiteral("program"), {QStringLiteral("PlanB")});
    fixture.folder().write(BackupFileName, "an older backup");

    fixture.openExpanded();
    fixture.closeWindows();
    QCOMPARE(fixture.folder().rowCount(QStringLiteral("affilates")), 0);
    QCOMPARE(fixture.folder().rowCount(QStringLiteral("program")), 0);
    QCOMPARE(namesIn(fixture.folder().file(BackupFileName), QStringLiteral("affilates")),
             (QStringList{QStringLiteral("ShopA"), QStringLiteral("ShopB")}));
    QCOMPARE(namesIn(fixture.folder().file(BackupFileName), QStringLiteral("program")),
             QStringList{QStringLiteral("PlanB")});
    const QByteArray backup = fixture.folder().read(BackupFileName);

    // An empty data file has nothing to keep: the backup stays as it was.
    fixture.openExpanded();
    fixture.closeWindows();
    QCOMPARE(fixture.folder().read(BackupFileName), backup);
    QCOMPARE(fixture.folder().entries(), (QStringList{DataFileName, BackupFileName}));
}

void TestReadOnly::noWipeWithoutItsBackup()
{
    WindowFixture fixture;
    fixture.folder().addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA")});
    // Something that is no file stands at the backup's name.
    QVERIFY(QDir(fixture.folder().path()).mkdir(BackupFileName));

    fixture.openWindows();
    QCOMPARE(fixture.messages().size(), 1);
    QVERIFY2(fixture.messages().front().startsWith(
                 QStringLiteral("Orvanta|Cannot create file \"%1\"")
                     .arg(QDir::toNativeSeparators(fixture.folder().file(BackupFileName)))),
             qPrintable(fixture.messages().front()));
    fixture.messages().clear();
    fixture.mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.mainWindow()));
    giveEveryWritingCommand(fixture, QString());
    fixture.closeWindows();
    QCOMPARE(fixture.folder().names(QStringLiteral("affilates")), QStringList{"ShopA"});
    QCOMPARE(fixture.folder().entries(), (QStringList{DataFileName, BackupFileName}));
}

void TestReadOnly::lockDuringACommandIsWaitedForOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("lock"); // how the other program holds the file
    for (const char *lock : {"EXCLUSIVE", "IMMEDIATE"}) {
        QTest::addRow("delete a program, %s", lock) << "delete" << lock;
        QTest::addRow("add an affiliate, %s", lock) << "add" << lock;
        QTest::addRow("save changes, %s", lock) << "save" << lock;
    }
}

// Another program holds the data file under an exclusive lock while a
// command runs: the command waits for it once, shows one message, and
// changes nothing.
void TestReadOnly::lockDuringACommandIsWaitedForOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, lock);
    WindowFixture fixture;
    fillCatalogue(fixture.folder());
    fixture.openExpanded();
    MainWindow &main = *fixture.mainWindow();
    clickNode(*treeOf(main), QStringLiteral("PlanB"));
    if (command == QLatin1String("save")) {
        QTest::mouseClick(control<BoundTextEdit>(main, "DBMemo2"), Qt::LeftButton);
        QTest::keyClicks(control<BoundTextEdit>(main, "DBMemo2"), QStringLiteral("typed"));
    }
    const auto before = fixture.folder().snapshot();
    fixture.folder().exec(QStringLiteral("BEGIN ") + lock);
    fixture.folder().exec(QStringLiteral("UPDATE affilates SET notes = 'held' WHERE 0"));

    QElapsedTimer took;
    took.start();
    if (command == QLatin1String("delete")) {
        QTest::mouseClick(control<QPushButton>(main, "Button3"), Qt::LeftButton);
    } else if (command == QLatin1String("add")) {
        fixture.addAffiliateDialog()->showModeless();
        QTest::keyClicks(fixture.addAffiliateDialog()->nameEdit, QStringLiteral("ShopD"));
        QTest::mouseClick(fixture.addAffiliateDialog()->okButton, Qt::LeftButton);
    } else {
        QTest::mouseClick(control<QPushButton>(main, "Button4"), Qt::LeftButton);
    }
    const qint64 waited = took.elapsed();
    fixture.folder().exec(QStringLiteral("COMMIT"));

    QCOMPARE(fixture.messages(), QStringList{QStringLiteral("Orvanta|database is locked.")});
    QVERIFY2(waited < 8000, qPrintable(QString::number(waited)));
    fixture.closeWindows();
    QVERIFY(fixture.folder().snapshot() == before);
}

QTEST_MAIN(TestReadOnly)
#include "tst_readonly.moc"
