// "Import..." in the tree's popup menu as a user gives it: the file chosen,
// the import dialog's choices and its Ok, the closing message, and a file
// that cannot be imported leaving everything as it was.
#include "catalogue/Catalogue.h"
#include "dialogs/ImportRun.h"
#include "store/AffiliatesTable.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFiles.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using TreeFiles::RecordNumberFile;
using TreeFiles::TreeFile;
// The tables as the data file names them.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// Imports CSV files through the main window and checks what reaches the tree file, the record
// numbers, the data tables and the messages. Each test calls start to fill the folder and open the
// window, then writeFile to place its CSV. Most go on through chooseImport, which queues the file
// and a handler for the import dialog before choosing the menu item; the progress test calls
// importFile itself. m_dialogSeen is set by that handler, so a test can prove that the dialog
// showed or that it never did. Where nothing may change, a folder snapshot taken after writeFile
// is compared at the end.
class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void semicolonWindows1252FileImported();
    void cancelledDialogImportsNothing();
    void choicesInTheDialogChangeThePlan();
    void cancelledProgressImportsNothing();
    void badFileSaidAndNothingChanged_data();
    void badFileSaidAndNothingChanged();

private:
    void start();
    QString writeFile(const QByteArray &bytes) const;
    // Chooses "Import..." in the tree's popup menu, the file dialog answered
    // with this file; the import dialog, once it shows, is handed to act.
    void chooseImport(const QString &path, const std::function<void(QDialog &)> &act);
    MainWindow &window() const { return *m_window->mainWindow(); }

    std::unique_ptr<WindowFixture> m_window;
    bool m_dialogSeen = false;
};

void TestImportWindow::init()
{
    m_window = std::make_unique<WindowFixture>();
    m_dialogSeen = false;
}

void TestImportWindow::cleanup()
{
    m_window.reset();
}

// Kept apart from init, so each test must call it first: until openExpanded has run, there is no
// open window to import into.
void TestImportWindow::start()
{
    ProgramFolder &folder = m_window->folder();
    folder.write(TreeFile, crlfLines({"My Affilates", "\tAlpha", "\t\tBasic"}));
    folder.write(RecordNumberFile, crlfLines({"-1", "1", "1"}));
    // Username and password are NULL so that filling in has empty fields to fill, while the notes
    // already hold a value that an import must not replace.
    folder.exec(QStringLiteral("INSERT INTO affilates (id, name, mainurl, membersurl, username, "
                               "password, notes) VALUES (1, 'Alpha', 'https://alpha', NULL, "
                               "NULL, NULL, 'first')"));
    folder.exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES (1, 'Basic', 'b')"));
    m_window->openExpanded();
}

// The CSV goes into the program folder itself. Tests that compare snapshots must call this before
// taking the first one, or the new file could count as a change.
QString TestImportWindow::writeFile(const QByteArray &bytes) const
{
    m_window->folder().write(QStringLiteral("logins.csv"), bytes);
    return m_window->folder().file(QStringLiteral("logins.csv"));
}

void TestImportWindow::chooseImport(const QString &path, const std::function<void(QDialog &)> &act)
{
    // Queued before the menu item is chosen, as the file dialog and the import dialog both follow
    // from that choice.
    m_window->chosenFiles() << path;
    whenDialogShows(this, QStringLiteral("importDialog"), [this, act](QDialog &dialog) {
        m_dialogSeen = true;
        act(dialog);
    });
    CatalogueView &tree = *treeOf(window());
    chooseTreeMenuItem(window(), centreOf(tree, nodeCalled(tree, QStringLiteral("Alpha"))),
                       QStringLiteral("Import..."));
}

// A spreadsheet's semicolon file in Windows-1252: the dialog shows what it
// found, the clash is settled by filling in, and Ok adds the new login with
// its password sealed, fills the existing affiliate's empty field and says
// so, the row it skipped listed with its line.
void TestImportWindow::semicolonWindows1252FileImported()
{
    start();
    const QString path = writeFile(QByteArray("Title;Username;Password;URL;Notes\r\n"
                                              "Caf\xe9 \x80uro;bob;s\xe9same;https://cafe.example;"
                                              "cr\xe8me\r\n"
                                              "Alpha;al;;;ignored\r\n"
                                              ";nobody;;;\r\n"));
    QString shownEncoding, shownDelimiter, firstCell, countsBefore, countsFilled;
    bool header = false;
    chooseImport(path, [&](QDialog &dialog) {
        shownEncoding = control<QComboBox>(dialog, "encodingBox")->currentText();
        shownDelimiter = control<QComboBox>(dialog, "delimiterBox")->currentText();
        header = control<QAbstractButton>(dialog, "headerBox")->isChecked();
        // Row 0 of the preview is the header line, so the first login stands in row 1.
        firstCell = control<QTableWidget>(dialog, "previewTable")->item(1, 0)->text();
        countsBefore = control<QLabel>(dialog, "countsLabel")->text();
        // Before the click, Alpha and the nameless row are both skipped, hence 2. Filling in turns
        // Alpha's row into 1 affiliate filled in and leaves only the nameless row skipped.
        QTest::mouseClick(control<QAbstractButton>(dialog, "fillInButton"), Qt::LeftButton);
        countsFilled = control<QLabel>(dialog, "countsLabel")->text();
        QPushButton *ok = nullptr;
        // The button is found by its caption without the mnemonic's ampersand; text() returns a
        // copy, so the caption on the button stays as it is.
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                ok = button;
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTRY_VERIFY(m_dialogSeen);
    QCOMPARE(shownEncoding, QStringLiteral("Windows-1252"));
    QCOMPARE(shownDelimiter, QStringLiteral("Semicolon"));
    QVERIFY(header);
    QCOMPARE(firstCell, QStringLiteral("Café €uro"));
    QCOMPARE(countsBefore, QStringLiteral("Added: 1 affiliate and 0 programs. Filled in: 0 "
                                          "affiliates and 0 programs. Skipped: 2 rows."));
    QCOMPARE(countsFilled, QStringLiteral("Added: 1 affiliate and 0 programs. Filled in: 1 "
                                          "affiliate and 0 programs. Skipped: 1 row."));
    QTRY_COMPARE(m_window->messages(),
                 QStringList{QStringLiteral("Orvanta|Imported. Added: 1 affiliate and 0 programs. "
                                            "Filled in: 1 affiliate and 0 programs. Skipped: 1 "
                                            "row.\n\nLine 4: it has no name")});

    ProgramFolder &folder = m_window->folder();
    QCOMPARE(folder.read(TreeFile),
             crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tCafé €uro"}));
    // The fourth number belongs to the new last line of the tree: Café €uro is row 2 of affilates.
    QCOMPARE(folder.read(RecordNumberFile), crlfLines({"-1", "1", "1", "2"}));
    const QStringList rows = folder.rows(Affilates);
    QCOMPARE(rows.size(), 2);
    // Only the username was empty here and given in the file, so only "al" is new. The notes stay
    // "first" although the file says "ignored", and the empty password in the file leaves the
    // field null.
    QCOMPARE(rows[0], QStringLiteral("1|Alpha|https://alpha|<null>|al|<null>|first"));
    // The row is checked by its start and its end, as the sealed password between them has no text
    // the test could spell out.
    QVERIFY2(rows[1].startsWith(QStringLiteral("2|Café €uro|https://cafe.example|<null>|bob|")),
             qPrintable(rows[1]));
    QVERIFY2(rows[1].endsWith(QStringLiteral("|crème")), qPrintable(rows[1]));
    // The password is in the file sealed, never as typed, and reads back.
    QVERIFY(!rows[1].contains(QStringLiteral("sésame")));
    Table &affiliates = m_window->catalogue()->affiliates();
    // Rows are counted from 1 here but from 0 in the list above: row 2 is the login in rows[1].
    affiliates.moveToRow(2);
    QCOMPARE(affiliates.value(AffiliatesTable::Password), ColumnValue(QStringLiteral("sésame")));
    QCOMPARE(folder.rows(Program), QStringList{QStringLiteral("1|Basic|b")});

    // One Ctrl+Z takes all of it back, Ctrl+Y brings it back: the sealed
    // password as it was sealed, still opening.
    const QStringList rowsAfter = folder.rows(Affilates);
    const QByteArray treeAfter = folder.read(TreeFile);
    CatalogueView &tree = *treeOf(window());
    // Qt's shortcuts work only in an active window, so the test waits for activation and focuses
    // the tree before it sends Ctrl+Z.
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Z, Qt::ControlModifier);
    // The added login and the username filled in for Alpha go back together, in a single step.
    QCOMPARE(folder.rows(Affilates),
             QStringList{QStringLiteral("1|Alpha|https://alpha|<null>|<null>|<null>|first")});
    QCOMPARE(folder.read(TreeFile), crlfLines({"My Affilates", "\tAlpha", "\t\tBasic"}));
    QTest::keyClick(&tree, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(folder.rows(Affilates), rowsAfter);
    QCOMPARE(folder.read(TreeFile), treeAfter);
    // The undo took row 2 away and the redo put it back, so the table is moved to it again before
    // the password is read.
    affiliates.moveToRow(2);
    QCOMPARE(affiliates.value(AffiliatesTable::Password), ColumnValue(QStringLiteral("sésame")));
    // The one message is still the import's own; undo and redo added none.
    QCOMPARE(m_window->messages().size(), 1);
}

void TestImportWindow::cancelledDialogImportsNothing()
{
    start();
    const QString path = writeFile("name,url\nNew,https://new\n");
    const auto before = m_window->folder().snapshot();
    chooseImport(path, [](QDialog &dialog) { dialog.reject(); });
    QTRY_VERIFY(m_dialogSeen);
    // Cancelling this dialog ends without a message, unlike a cancel in the progress dialog, which
    // says that nothing was imported.
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(m_window->folder().snapshot(), before);
}

// The delimiter and a column's field chosen in the dialog, from the
// keyboard: the preview and the counts follow, and Ok is there only while
// the choices give something to import.
void TestImportWindow::choicesInTheDialogChangeThePlan()
{
    start();
    const QString path = writeFile("name;url\r\nShopX;https://x\r\n");
    QStringList seen;
    chooseImport(path, [&](QDialog &dialog) {
        auto *preview = control<QTableWidget>(dialog, "previewTable");
        auto *counts = control<QLabel>(dialog, "countsLabel");
        QPushButton *ok = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                ok = button;
        // Each call adds one line with the column count, Ok's state and the counts text, so the
        // dialog's reaction to every key can be compared as one list at the end.
        const auto note = [&] {
            seen << QStringLiteral("%1 columns, ok %2: %3")
                        .arg(preview->columnCount())
                        .arg(ok->isEnabled() ? "true" : "false")
                        .arg(counts->text());
        };
        note();
        // The entry above Semicolon does not split this file: "name;url" stays one column, no name
        // is found, the one row is skipped and Ok is disabled. Key_Down returns to Semicolon and
        // to the first result.
        QTest::keyClick(control<QComboBox>(dialog, "delimiterBox"), Qt::Key_Up);
        note();
        QTest::keyClick(control<QComboBox>(dialog, "delimiterBox"), Qt::Key_Down);
        note();
        // Home picks the first entry of the first column's field box, and the column no longer
        // gives the name. The preview still has 2 columns, but the row is skipped.
        QTest::keyClick(control<QComboBox>(dialog, "fieldBox0"), Qt::Key_Home);
        note();
        dialog.reject();
    });
    QTRY_VERIFY(m_dialogSeen);
    const QString one = QStringLiteral(
        "ok true: Added: 1 affiliate and 0 programs. Filled in: 0 affiliates and 0 programs. "
        "Skipped: 0 rows.");
    const QString none = QStringLiteral(
        "ok false: Added: 0 affiliates and 0 programs. Filled in: 0 affiliates and 0 programs. "
        "Skipped: 1 row.");
    // The extra parentheses keep the commas inside the braces from being read as separate
    // arguments of the macro.
    QCOMPARE(seen, (QStringList{
                       QStringLiteral("2 columns, ") + one, QStringLiteral("1 columns, ") + none,
                       QStringLiteral("2 columns, ") + one, QStringLiteral("2 columns, ") + none}));
    QCOMPARE(m_window->messages(), QStringList());
}

// Cancel in the progress dialog while the rows go in: none of them stays,
// the files are as before and there is nothing to undo.
void TestImportWindow::cancelledProgressImportsNothing()
{
    start();
    QByteArray bytes("name,url\n");
    // Every row has its own name, Shop0 to Shop999, so none is a duplicate and there are 1000 rows
    // to add when the cancel comes.
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArrayLiteral("Shop") + QByteArray::number(i) + ",https://shop\n";
    const QString path = writeFile(bytes);
    const auto before = m_window->folder().snapshot();
    m_window->chosenFiles() << path;
    bool cancelled = false;
    // Zero-interval: run at each pass of the events, also the progress
    // dialog's own.
    QTimer watch;
    watch.setInterval(0);
    // Works in two stages: it accepts the import dialog while that is the active modal one, then
    // on a later pass presses the button of the progress dialog. The flag keeps it to one press,
    // though the timer goes on firing, and the visibility check avoids clicking a progress dialog
    // that exists but is not yet shown.
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == QStringLiteral("importDialog")) {
            dialog->accept();
            return;
        }
        auto *progress = window().findChild<QProgressDialog *>(QStringLiteral("importProgress"));
        if (progress && progress->isVisible() && !cancelled) {
            cancelled = true;
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        }
    });
    // The timer must run before importFile is called, because the dialogs are answered while that
    // call is still under way.
    watch.start();
    importFile(*m_window->catalogue(), &window(), std::chrono::milliseconds(0));
    watch.stop();
    // Without this check, an import that finished before the button was pressed would not be told
    // apart from a cancelled one.
    QVERIFY(cancelled);
    QCOMPARE(m_window->messages(), QStringList{QStringLiteral(
                                       "Orvanta|The import was cancelled: nothing was imported.")});
    QCOMPARE(m_window->folder().snapshot(), before);
    QCOMPARE(m_window->catalogue()->undoName(), QString());
    // The three nodes are the top line, Alpha and Basic: the tree in the window, not only its
    // file, is free of the imported rows.
    QCOMPARE(treeOf(window())->nodes().count(), 3);
}

void TestImportWindow::badFileSaidAndNothingChanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("unterminated quote")
        << QByteArray("name,notes\nA,\"open\nB,x\n")
        << QStringLiteral("Error|The quote that opens on line 2 is never closed.");
    // The length 9 is given because a QByteArray made from a plain literal would end at the NUL,
    // and the file would then hold only "name" and "A".
    QTest::newRow("not text") << QByteArray("name\nA\0B\n", 9)
                              << QStringLiteral(
                                     "Error|The file is not a text file: it holds bytes that no "
                                     "text has (a NUL byte). Choose a CSV file.");
    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral(
                                  "Error|The file is empty: it holds no rows to import.");
    QTest::newRow("header alone") << QByteArray("Title,Username,Password\r\n")
                                  << QStringLiteral(
                                         "Error|The file has a header row and no rows to import.");
}

void TestImportWindow::badFileSaidAndNothingChanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    start();
    const QString path = writeFile(bytes);
    const auto before = m_window->folder().snapshot();
    // The handler is not expected to run. If the dialog did show, it would be accepted and closed,
    // and the check of m_dialogSeen would fail.
    chooseImport(path, [](QDialog &dialog) { dialog.accept(); });
    QTRY_COMPARE(m_window->messages(), QStringList{message});
    QVERIFY(!m_dialogSeen);
    QCOMPARE(m_window->folder().snapshot(), before);
    // An empty undo name shows that the refused file left no step behind for Ctrl+Z.
    QCOMPARE(m_window->catalogue()->undoName(), QString());
}

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
