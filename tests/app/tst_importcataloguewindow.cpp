// "Import catalogue..." in the tree's popup menu as a user gives it: another
// program folder chosen, the name choice and Ok, the closing message; a
// folder that is no program folder said, with nothing changed.
#include "catalogue/Catalogue.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/WindowTesting.h"
#include "tree/TreeFiles.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

using TreeFiles::RecordNumberFile;
using TreeFiles::TreeFile;

// Imports one program folder's catalogue into another through the main window, from the tree's
// popup menu to the closing message. Before each test, init fills a target folder with Alpha >
// Basic and opens the window on it. chooseImportCatalogue then queues the folder to be chosen and
// a handler for the import dialog, and picks the menu item on Alpha. m_dialogSeen records that the
// handler ran, which tells an import that reached its dialog from one refused before it. The tests
// judge the outcome by the messages, the tree file and folder snapshots.
class TestImportCatalogueWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void otherCatalogueImported();
    void folderThatIsNoProgramFolderSaid();

private:
    // Chooses "Import catalogue..." in the tree's popup menu, the folder
    // dialog answered with this folder; the dialog, once it shows, is handed
    // to act.
    void chooseImportCatalogue(const QString &folder, const std::function<void(QDialog &)> &act);
    MainWindow &window() const { return *m_window->mainWindow(); }

    std::unique_ptr<WindowFixture> m_window;
    bool m_dialogSeen = false;
};

void TestImportCatalogueWindow::init()
{
    // Qt Test runs all test functions on one object, so the fixture and the flag are made anew
    // here; otherwise a dialog seen in one test would count in the next.
    m_window = std::make_unique<WindowFixture>();
    m_dialogSeen = false;
    ProgramFolder &folder = m_window->folder();
    folder.write(TreeFile, crlfLines({"My Affilates", "\tAlpha", "\t\tBasic"}));
    // One number for each line of the tree file, in the same order: -1 for the top line, 1 for
    // Alpha's id in affilates, 1 for Basic's id in program.
    folder.write(RecordNumberFile, crlfLines({"-1", "1", "1"}));
    folder.exec(QStringLiteral("INSERT INTO affilates (id, name, mainurl) VALUES "
                               "(1, 'Alpha', 'https://alpha')"));
    folder.exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES (1, 'Basic', 'b')"));
    m_window->openExpanded();
}

void TestImportCatalogueWindow::cleanup()
{
    m_window.reset();
}

void TestImportCatalogueWindow::chooseImportCatalogue(const QString &folder,
                                                      const std::function<void(QDialog &)> &act)
{
    // The folder and the handler must be in place before the menu item is chosen, because both
    // dialogs come up as a result of that choice.
    m_window->chosenFiles() << folder;
    whenDialogShows(this, QStringLiteral("importCatalogueDialog"), [this, act](QDialog &dialog) {
        // Set before act runs, so the flag is true even when a failed check makes act return
        // early.
        m_dialogSeen = true;
        act(dialog);
    });
    CatalogueView &tree = *treeOf(window());
    chooseTreeMenuItem(window(), centreOf(tree, nodeCalled(tree, QStringLiteral("Alpha"))),
                       QStringLiteral("Import catalogue..."));
}

// Another folder with Alpha > Basic, Gold and Gamma: "Keep both" brings its
// Alpha as "Alpha (2)" with its programs, the counts shown before Ok.
void TestImportCatalogueWindow::otherCatalogueImported()
{
    ProgramFolder other;
    other.write(TreeFile,
                crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tGamma"}));
    // Affiliates and programs are numbered apart: Alpha 1, Basic 1, Gold 2, Gamma 2, the last two
    // being rows of different tables.
    other.write(RecordNumberFile, crlfLines({"-1", "1", "1", "2", "2"}));
    other.exec(QStringLiteral("INSERT INTO affilates (id, name, username) VALUES "
                              "(1, 'Alpha', 'al2'), (2, 'Gamma', 'gg')"));
    other.exec(QStringLiteral("INSERT INTO program (id, name) VALUES (1, 'Basic'), (2, 'Gold')"));
    const auto before = other.snapshot();

    QString countsBefore, countsBoth;
    chooseImportCatalogue(other.path(), [&](QDialog &dialog) {
        // Alpha and Basic clash by name and are skipped at first, which leaves Gamma and Gold as
        // the 1 affiliate and 1 program. With both kept, nothing is skipped and the counts become
        // 2 and 2.
        countsBefore = control<QLabel>(dialog, "countsLabel")->text();
        QTest::mouseClick(control<QAbstractButton>(dialog, "keepBothButton"), Qt::LeftButton);
        countsBoth = control<QLabel>(dialog, "countsLabel")->text();
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTRY_VERIFY(m_dialogSeen);
    QCOMPARE(countsBefore, QStringLiteral("Added: 1 affiliate and 1 program. Filled in: 0 "
                                          "affiliates and 0 programs. Skipped: 2 rows."));
    QCOMPARE(countsBoth, QStringLiteral("Added: 2 affiliates and 2 programs. Filled in: 0 "
                                        "affiliates and 0 programs. Skipped: 0 rows."));
    QTRY_COMPARE(m_window->messages(),
                 QStringList{QStringLiteral("Orvanta|Imported. Added: 2 affiliates and 2 "
                                            "programs. Filled in: 0 affiliates and 0 programs. "
                                            "Skipped: 0 rows.")});
    // Gold goes under the imported "Alpha (2)", not under the Alpha that was there, and the
    // clashing program is renamed along with its affiliate.
    QCOMPARE(m_window->folder().read(TreeFile),
             crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tAlpha (2)", "\t\tBasic (2)",
                        "\t\tGold", "\tGamma"}));
    // The folder imported from is only read: its snapshot is the same after the import.
    QCOMPARE(other.snapshot(), before);
}

void TestImportCatalogueWindow::folderThatIsNoProgramFolderSaid()
{
    QTemporaryDir empty;
    const auto before = m_window->folder().snapshot();
    chooseImportCatalogue(empty.path(), [](QDialog &) {});
    // The wait for exactly one message also guards the calls of first() below, since a failed
    // comparison leaves the test before them.
    QTRY_COMPARE(m_window->messages().size(), 1);
    QVERIFY2(m_window->messages().first().contains(
                 QStringLiteral("is not an Orvanta program folder: it holds no affilates.dat.")),
             qPrintable(m_window->messages().first()));
    QVERIFY(!m_dialogSeen);
    QCOMPARE(m_window->folder().snapshot(), before);
}

QTEST_MAIN(TestImportCatalogueWindow)
#include "tst_importcataloguewindow.moc"
