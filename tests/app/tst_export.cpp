// "Export..." in the tree's menu, used as a user does: the item chosen, the
// file answered, the passwords ticked or not, the warning answered either
// way, and the closing message read; the file's bytes checked where they
// show what the user chose.
#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tests/support/WindowTesting.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n\tNoRow\r\n");
const QByteArray RecordFile("-1\r\n1\r\n1\r\n2\r\n3\r\n");
const QByteArray Header("\xEF\xBB\xBFkind,affiliate,name,url,login_url,username,password,notes,"
                        "codes\r\n");

QByteArray csvOf(const QByteArray &shopAPassword)
{
    return Header + "affiliate,,ShopA,https://a.example,,ann," + shopAPassword +
           ",,\r\nprogram,ShopA,PlanA,,,,,,code\r\naffiliate,,ShopB,,,,,,\r\n";
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportFromTheMenu_data();
    void exportFromTheMenu();
    void cancelledFileChoiceWritesNothing();
    void declinedWarningKeepsTheDialog();
    void typedTextGoesOut();
    void errorReachesTheUser();

private:
    MainWindow &window() const { return *m_window->mainWindow(); }
    MessageRecorder &recorder() { return m_window->recorder(); }
    QString exportPath() const { return m_out.filePath(QStringLiteral("shops.csv")); }
    QByteArray exported() const;
    // Right-click menu of the tree (Shift+F10), "Export..." chosen.
    void chooseExport();
    // The export dialog, shown over the window.
    QDialog *dialog() const;
    void answerDialog(bool includePasswords);

    std::unique_ptr<WindowFixture> m_window;
    QTemporaryDir m_out;
};

void TestExport::init()
{
    QVERIFY(m_out.isValid());
    QFile::remove(exportPath());
    m_window = std::make_unique<WindowFixture>();
    ProgramFolder &folder = m_window->folder();
    folder.write(QStringLiteral("myitems.dat"), TreeFile);
    folder.write(QStringLiteral("settings.dat"), RecordFile);
    folder.exec(QStringLiteral("INSERT INTO affilates (name, mainurl, username, password) VALUES "
                               "('ShopA', 'https://a.example', 'ann', 'pw-a'), "
                               "('ShopB', NULL, NULL, NULL)"));
    folder.exec(QStringLiteral("INSERT INTO program (name, codes) VALUES ('PlanA', 'code')"));
    m_window->openExpanded();
}

void TestExport::cleanup()
{
    m_window.reset();
}

QByteArray TestExport::exported() const
{
    QFile file(exportPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void TestExport::chooseExport()
{
    CatalogueView *tree = treeOf(window());
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = control<QMenu>(window(), "PopupMenu1");
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    chooseMenuItem(menu, QStringLiteral("Export..."));
    QTRY_VERIFY(!menu->isVisible());
}

QDialog *TestExport::dialog() const
{
    return control<QDialog>(window(), "exportDialog");
}

void TestExport::answerDialog(bool includePasswords)
{
    QTRY_VERIFY(dialog()->isVisible());
    auto *box = control<QCheckBox>(*dialog(), "includePasswordsBox");
    QCOMPARE(box->text(), QStringLiteral("Include the passwords"));
    QVERIFY(!box->isChecked());
    if (includePasswords)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QCOMPARE(box->isChecked(), includePasswords);
    QTest::mouseClick(control<QPushButton>(*dialog(), "exportOkButton"), Qt::LeftButton);
}

void TestExport::exportFromTheMenu_data()
{
    QTest::addColumn<bool>("includePasswords");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("passwordsLine"); // of the closing message, empty for none

    QTest::newRow("passwords left out")
        << false << csvOf("") << "1 password was left out: the export was asked for without them.";
    QTest::newRow("passwords in clear") << true << csvOf("pw-a") << "";
}

// The file asked for, the dialog answered, the warning that names the file
// answered to go on when the passwords go in clear, and the message saying
// what was written and what was left out.
void TestExport::exportFromTheMenu()
{
    QFETCH(bool, includePasswords);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, passwordsLine);

    recorder().chosenFiles << exportPath();
    recorder().proceedAnswers << true;
    chooseExport();
    QCOMPARE(recorder().fileTitles, QStringList{QStringLiteral("Export")});
    QVERIFY(control<QLabel>(*dialog(), "exportFileLabel")
                ->text()
                .contains(QDir::toNativeSeparators(exportPath())));
    answerDialog(includePasswords);

    QVERIFY(!dialog()->isVisible());
    QCOMPARE(exported(), bytes);
    const QString file =
        QLatin1Char('"') + QDir::toNativeSeparators(exportPath()) + QLatin1Char('"');
    QStringList expected;
    if (includePasswords)
        expected << QStringLiteral("Orvanta|The passwords will be written in clear to %1: anyone "
                                   "who can read that file can read them.")
                        .arg(file);
    QString closing =
        QStringLiteral("Orvanta|Exported 2 affiliates and 1 program to %1.\n\n1 node of the tree "
                       "was left out: no entry of its kind bears the name (see the details).")
            .arg(file);
    if (!passwordsLine.isEmpty())
        closing += QStringLiteral("\n\n") + passwordsLine;
    expected << closing + QStringLiteral("\n\nNoRow");
    QCOMPARE(recorder().messages, expected);
}

void TestExport::cancelledFileChoiceWritesNothing()
{
    chooseExport();
    QCOMPARE(recorder().fileTitles, QStringList{QStringLiteral("Export")});
    QVERIFY(window().findChildren<QDialog *>(QStringLiteral("exportDialog")).isEmpty() ||
            !dialog()->isVisible());
    QCOMPARE(recorder().messages, QStringList());
    QCOMPARE(exported(), QByteArray("<no file>"));
}

// Cancel on the warning writes nothing and leaves the dialog up: the
// passwords can be left out and Ok pressed again, or the dialog cancelled.
void TestExport::declinedWarningKeepsTheDialog()
{
    recorder().chosenFiles << exportPath();
    recorder().proceedAnswers << false;
    chooseExport();
    answerDialog(true);
    QCOMPARE(recorder().messages.size(), 1);
    QVERIFY(recorder().messages.first().contains(QStringLiteral("in clear")));
    QCOMPARE(exported(), QByteArray("<no file>"));
    QVERIFY(dialog()->isVisible());

    auto *box = control<QCheckBox>(*dialog(), "includePasswordsBox");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::mouseClick(control<QPushButton>(*dialog(), "exportOkButton"), Qt::LeftButton);
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(exported(), csvOf(""));
    QCOMPARE(recorder().messages.size(), 2);
    QVERIFY(recorder().messages.last().startsWith(QStringLiteral("Orvanta|Exported 2")));

    // Chosen again, the dialog begins with the passwords left out; Cancel
    // writes nothing.
    QFile::remove(exportPath());
    recorder().chosenFiles << exportPath();
    chooseExport();
    QTRY_VERIFY(dialog()->isVisible());
    QVERIFY(!box->isChecked());
    QTest::mouseClick(control<QPushButton>(*dialog(), "exportCancelButton"), Qt::LeftButton);
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(exported(), QByteArray("<no file>"));
    QCOMPARE(recorder().messages.size(), 2);
}

// What the boxes show goes out, typed text not saved yet included.
void TestExport::typedTextGoesOut()
{
    clickNode(*treeOf(window()), QStringLiteral("ShopB"));
    auto *url = control<QLineEdit>(window(), "DBEdit2");
    QTest::mouseClick(url, Qt::LeftButton);
    QTest::keyClicks(url, QStringLiteral("https://b.example"));
    recorder().chosenFiles << exportPath();
    chooseExport();
    answerDialog(false);
    QVERIFY(exported().endsWith("affiliate,,ShopB,https://b.example,,,,,\r\n"));
}

// A file that cannot be made is said in the application error box; the
// dialog stays, and no file is left.
void TestExport::errorReachesTheUser()
{
    const QString path = m_out.filePath(QStringLiteral("missing/shops.csv"));
    recorder().chosenFiles << path;
    chooseExport();
    answerDialog(false);
    QCOMPARE(recorder().messages.size(), 1);
    QVERIFY2(
        recorder().messages.first().startsWith(QStringLiteral("Orvanta|Cannot create file \"%1\".")
                                                   .arg(QDir::toNativeSeparators(path))),
        qPrintable(recorder().messages.first()));
    QVERIFY(dialog()->isVisible());
    QCOMPARE(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
