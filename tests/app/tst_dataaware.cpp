/*
 * Checks how boxes bound to a table's columns and the table's edit state drive each other, with
 * real clicks and keys on one side and the data file on the other. Typing in a box opens an edit
 * on the current row; leaving the box or posting carries its text into that edit; only a post, or
 * a refresh that posts first, reaches the file. The tests therefore compare three places: the
 * box's text, the table's value and the stored column. Each test builds its own Fixture, and those
 * that type must show its window first, because focus decides when text is carried.
 */
#include "store/Table.h"
#include "tests/support/ProgramFolder.h"
#include "window/Binding.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString mainurl = QStringLiteral("mainurl");
const QString username = QStringLiteral("username");
const QString notes = QStringLiteral("notes");
// The same URL is written out in the Fixture's SQL, so the two must be changed together. The line
// break in the notes below is char(10) there.
const QString alphaUrl = QStringLiteral("http://alpha.example");
const QString alphaNotes = QStringLiteral("line one\nline two");

// Three rows of "affilates" in a fresh data file, a table on it and a dialog
// whose boxes are bound to the table as a detail pane binds them: while the
// table is still closed, which is then opened unless told otherwise.
struct Fixture
{
    enum class Rows { Sample, None };

    // Rows::None leaves the table empty, and open = false leaves it closed with the boxes already
    // bound, so that a test can open it later.
    explicit Fixture(Rows rows = Rows::Sample, bool open = true)
    {
        if (rows == Rows::Sample) {
            // The order matters: moveToRow() counts from 1, so Alpha is row 1, Beta row 2 and
            // Gamma row 3.
            folder.addRows(QStringLiteral("affilates"), {"Alpha", "Beta", "Gamma"});
            folder.exec(QStringLiteral("UPDATE affilates SET mainurl = 'http://alpha.example', "
                                       "username = 'al', notes = 'line one' || char(10) || "
                                       "'line two' WHERE name = 'Alpha'"));
            // Beta's username and notes stay null on purpose; the tests use them to tell a null
            // column from an empty text.
            folder.exec(QStringLiteral(
                "UPDATE affilates SET mainurl = 'http://beta.example' WHERE name = 'Beta'"));
            folder.exec(QStringLiteral("UPDATE affilates SET mainurl = 'http://gamma.example', "
                                       "username = 'ga', notes = 'g' WHERE name = 'Gamma'"));
        }
        table.setDataFile(folder.file(QStringLiteral("affilates.dat")));
        table.setTableName(QStringLiteral("affilates"));

        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(urlBox);
        layout->addWidget(userBox);
        layout->addWidget(notesBox);
        binding.setTable(&table);
        urlBox->bind(&binding, mainurl);
        userBox->bind(&binding, username);
        notesBox->bind(&binding, notes);

        if (open)
            table.open();
    }

    // Must come before any click or key whose effect hangs on focus, since a widget has the focus
    // only in the active window. It returns false if the window does not become active in time.
    bool shown()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QStringList texts() const { return {urlBox->text(), userBox->text(), notesBox->toPlainText()}; }

    // Reads the data file and not the table, so an edit not yet posted does not show here. Rows
    // count from 0, unlike moveToRow(): Beta is row 1 here and row 2 there.
    std::optional<QString> stored(const QString &column, int row = 0) const
    {
        return folder.column(QStringLiteral("affilates"), column).at(row);
    }

    // The order of these members matters. The boxes take the window as their parent, so it must
    // exist before them. Destruction runs backwards: first the binding, then the window with its
    // boxes, then the table, and last the folder that holds the table's file.
    ProgramFolder folder;
    Table table;
    QDialog window;
    Binding binding;
    // Owned by the window as its children, so nothing here deletes them.
    BoundLineEdit *urlBox = new BoundLineEdit(&window);
    BoundLineEdit *userBox = new BoundLineEdit(&window);
    BoundTextEdit *notesBox = new BoundTextEdit(&window);
};

// Clicks into a box as the user would, which gives it the focus.
void clickIn(QWidget *box)
{
    // A QPlainTextEdit is a scroll area and takes the mouse on its viewport, so a click sent to
    // the widget itself would not place the cursor. Keys go to the widget.
    auto *memo = qobject_cast<QPlainTextEdit *>(box);
    QTest::mouseClick(memo ? memo->viewport() : box, Qt::LeftButton);
}

// Clicks into a box and types at the end of its text.
void typeAtEnd(QWidget *box, const QString &text)
{
    clickIn(box);
    // In a memo, End alone stops at the end of the current line; Ctrl+End reaches the end of the
    // text.
    if (qobject_cast<QPlainTextEdit *>(box))
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    else
        QTest::keyClick(box, Qt::Key_End);
    // With an empty text this sends no key, so the call only gives the focus and places the
    // cursor.
    QTest::keyClicks(box, text);
}

bool editing(const Table &table)
{
    // Insert counts as well as Edit, so a new row that is not yet written is an edit too.
    return table.state() != Table::State::Browse;
}

} // namespace

namespace QTest {
// Lets QCOMPARE print an optional when a comparison fails: a missing value as null, a text in
// quotes, so null and empty stay apart. QtTest frees the result with delete[], hence qstrdup().
template <> char *toString(const std::optional<QString> &value)
{
    return value ? QTest::toString(*value) : qstrdup("null");
}
} // namespace QTest

class TestDataAware : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCurrentRowWhereverTheTableGoes();
    void emptyTableShowsEmptyBoxesAndTypingBeginsANewRow();
    void typingBeginsAnEditWrittenWithTheFocusStillInTheBox();
    void leavingABoxCarriesItsText();
    void changedKeysBeginAnEdit_data();
    void changedKeysBeginAnEdit();
    void editLeftOnAnotherRowIsWrittenToThatRow();
    void escapeBeforeLeavingLeavesNothingToWrite_data();
    void escapeBeforeLeavingLeavesNothingToWrite();
    void escapeKeepsWhatAnotherBoxCarried();
    void switchingWindowsDoesNotLeaveTheBox();
    void typingUndoneLeavesANullColumnNull();
    void singleLineBoxStopsAtTheColumnWidth();
    void disabledBoxTakesNoTyping();
    void refusedWriteKeepsTheTypedTextForASecondTry();
    void closedTableTakesNoTyping();
};

void TestDataAware::showsTheCurrentRowWhereverTheTableGoes()
{
    Fixture f;
    const QStringList alpha{alphaUrl, "al", alphaNotes};
    const QStringList beta{"http://beta.example", "", ""}; // nulls show empty
    const QStringList gamma{"http://gamma.example", "ga", "g"};
    QCOMPARE(f.texts(), alpha); // opening leaves the first row current
    f.table.moveToRow(2);
    QCOMPARE(f.texts(), beta);
    f.table.moveToRow(3);
    QCOMPARE(f.texts(), gamma);
    f.table.first();
    QCOMPARE(f.texts(), alpha);

    // The row is changed behind the table's back, so the new username can reach the box only
    // through the refresh.
    f.folder.exec(QStringLiteral("UPDATE affilates SET username = 'changed' WHERE name = 'Alpha'"));
    f.table.refresh();
    QCOMPARE(f.texts(), (QStringList{alphaUrl, "changed", alphaNotes}));

    // Closing must empty the boxes, or they would go on showing a row that no longer stands behind
    // them.
    f.table.close();
    QCOMPARE(f.texts(), (QStringList{"", "", ""}));
}

void TestDataAware::emptyTableShowsEmptyBoxesAndTypingBeginsANewRow()
{
    Fixture f(Fixture::Rows::None);
    QVERIFY(f.shown());
    QCOMPARE(f.texts(), (QStringList{"", "", ""}));

    clickIn(f.urlBox);
    // A single key is enough to begin the row, and the key that begins it must not be lost: the
    // box holds "x" afterwards.
    QTest::keyClick(f.urlBox, Qt::Key_X);
    QCOMPARE(f.table.state(), Table::State::Insert);
    QCOMPARE(f.urlBox->text(), "x");

    // The focus is still in the box, so the post itself has to fetch the text from it.
    f.table.postIfChanged();
    QCOMPARE(f.folder.rowCount(QStringLiteral("affilates")), 1);
    // The row was begun by typing a URL alone, so the columns nobody typed in are stored as null,
    // not as empty text.
    QCOMPARE(f.stored(QStringLiteral("name")), std::nullopt);
    QCOMPARE(f.stored(mainurl), "x");
    QVERIFY(!editing(f.table));
    QCOMPARE(f.texts(), (QStringList{"x", "", ""}));
}

void TestDataAware::typingBeginsAnEditWrittenWithTheFocusStillInTheBox()
{
    Fixture f;
    QVERIFY(f.shown());
    // The empty text only places the cursor at the end. Return is then sent as a key of its own,
    // because in the memo it is a change to the text.
    typeAtEnd(f.notesBox, QString());
    QTest::keyClick(f.notesBox, Qt::Key_Return);
    QTest::keyClicks(f.notesBox, QStringLiteral("three"));
    QCOMPARE(f.table.state(), Table::State::Edit);
    QCOMPARE(f.stored(notes), alphaNotes);

    // The write before a lookup carries the box first.
    f.table.postIfChanged();
    f.table.first();
    QVERIFY(!editing(f.table));
    QCOMPARE(f.stored(notes), alphaNotes + "\nthree");
    QCOMPARE(f.notesBox->toPlainText(), alphaNotes + "\nthree");
}

void TestDataAware::leavingABoxCarriesItsText()
{
    Fixture f;
    QVERIFY(f.shown());
    typeAtEnd(f.urlBox, QStringLiteral("/x"));
    // While the focus stays in the box, its text is ahead of the table: the box ends in "/x" and
    // the table's value does not yet.
    QCOMPARE(f.table.value(mainurl), alphaUrl);

    // Moving the focus to another box is what carries the text into the table's edit.
    clickIn(f.userBox);
    QCOMPARE(f.table.value(mainurl), alphaUrl + "/x");
    QCOMPARE(f.stored(mainurl), alphaUrl); // carried into the edit, not written

    // Dropping the edit shows the stored row again.
    f.table.cancel();
    QCOMPARE(f.urlBox->text(), alphaUrl);
    // After the cancel there is nothing left to post. A box that still held on to its old text
    // would write "/x" here.
    f.table.postIfChanged();
    QCOMPARE(f.stored(mainurl), alphaUrl);
}

void TestDataAware::changedKeysBeginAnEdit_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("begins");
    QTest::addColumn<QString>("text");

    QTest::newRow("printable") << mainurl << QKeySequence("End, X") << true << alphaUrl + "x";
    QTest::newRow("backspace") << mainurl << QKeySequence("End, Backspace") << true
                               << "http://alpha.exampl";
    QTest::newRow("delete") << mainurl << QKeySequence("Home, Del") << true
                            << "ttp://alpha.example";
    QTest::newRow("cut") << mainurl << QKeySequence("Ctrl+A, Ctrl+X") << true << "";
    // The "/p" is what the test puts on the clipboard before it sends the keys.
    QTest::newRow("paste") << mainurl << QKeySequence("End, Ctrl+V") << true << alphaUrl + "/p";
    QTest::newRow("memo enter") << notes << QKeySequence("Ctrl+End, Return") << true
                                << alphaNotes + "\n";
    QTest::newRow("memo backspace")
        << notes << QKeySequence("Ctrl+End, Backspace") << true << "line one\nline tw";
    QTest::newRow("memo cut") << notes << QKeySequence("Ctrl+A, Ctrl+X") << true << "";
    QTest::newRow("memo paste") << notes << QKeySequence("Ctrl+Home, Ctrl+V") << true
                                << "/p" + alphaNotes;

    // From here on the keys leave the text as it was, so the table must stay in Browse. A
    // QKeySequence holds four keys at most, which this row uses up.
    QTest::newRow("arrows") << mainurl << QKeySequence("Home, Right, Left, End") << false
                            << alphaUrl;
    QTest::newRow("selecting") << mainurl << QKeySequence("End, Shift+Home") << false << alphaUrl;
    QTest::newRow("copy") << mainurl << QKeySequence("Ctrl+A, Ctrl+C") << false << alphaUrl;
    // Return changes nothing in a single-line box, while the same key in the memo adds a line and
    // begins an edit.
    QTest::newRow("enter") << mainurl << QKeySequence("Return") << false << alphaUrl;
    // Keys that usually change the text must not begin an edit where they have nothing to remove;
    // the same holds for undo and redo with no history.
    QTest::newRow("backspace at start")
        << mainurl << QKeySequence("Home, Backspace") << false << alphaUrl;
    QTest::newRow("delete at end") << mainurl << QKeySequence("End, Del") << false << alphaUrl;
    QTest::newRow("nothing to undo") << mainurl << QKeySequence("Ctrl+Z") << false << alphaUrl;
    QTest::newRow("nothing to redo")
        << mainurl << QKeySequence("Ctrl+Shift+Z") << false << alphaUrl;
    QTest::newRow("memo arrows") << notes << QKeySequence("Ctrl+Home, Down, Up, Ctrl+End") << false
                                 << alphaNotes;
    QTest::newRow("memo copy") << notes << QKeySequence("Ctrl+A, Ctrl+C") << false << alphaNotes;
    QTest::newRow("memo nothing to undo") << notes << QKeySequence("Ctrl+Z") << false << alphaNotes;
}

void TestDataAware::changedKeysBeginAnEdit()
{
    QFETCH(QString, column);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, begins);
    QFETCH(QString, text);

    Fixture f;
    QVERIFY(f.shown());
    QApplication::clipboard()->setText(QStringLiteral("/p"));
    // The two boxes are of different classes, so one side needs the cast to give the conditional a
    // common type.
    QWidget *box = column == notes ? static_cast<QWidget *>(f.notesBox) : f.urlBox;
    clickIn(box);
    QTest::keySequence(box, keys);

    QCOMPARE(editing(f.table), begins);
    QCOMPARE(column == notes ? f.notesBox->toPlainText() : f.urlBox->text(), text);
}

void TestDataAware::editLeftOnAnotherRowIsWrittenToThatRow()
{
    Fixture f;
    QVERIFY(f.shown());
    typeAtEnd(f.urlBox, QStringLiteral("/1"));
    clickIn(f.userBox);
    f.table.moveToRow(2); // leaves the edit of row 1 open
    QCOMPARE(f.urlBox->text(), "http://beta.example");

    // Typing on row 2 needs an edit of its own, so the one left open on row 1 is written first.
    // That is why "/1" is already stored under row 0 of the file before any refresh.
    typeAtEnd(f.urlBox, QStringLiteral("/2"));
    QCOMPARE(f.urlBox->text(), "http://beta.example/2");
    QCOMPARE(f.stored(mainurl, 0), alphaUrl + "/1");
    // A refresh posts the open edit before it reads again, so "/2" is stored, and on the row where
    // it was typed.
    f.table.refresh();
    QCOMPARE(f.stored(mainurl, 1), "http://beta.example/2");
}

void TestDataAware::escapeBeforeLeavingLeavesNothingToWrite_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("single line") << mainurl;
    QTest::newRow("memo") << notes;
}

void TestDataAware::escapeBeforeLeavingLeavesNothingToWrite()
{
    QFETCH(QString, column);
    Fixture f;
    QVERIFY(f.shown());
    QWidget *box = column == notes ? static_cast<QWidget *>(f.notesBox) : f.urlBox;
    const QStringList before = f.texts();

    // Counts how often Esc gets past the box. The dialog is the second witness, since a QDialog
    // closes when Esc reaches it.
    int shortcuts = 0;
    QShortcut escape(Qt::Key_Escape, &f.window);
    connect(&escape, &QShortcut::activated, this, [&shortcuts] { ++shortcuts; });

    typeAtEnd(box, QStringLiteral("zzz"));
    QVERIFY(f.texts() != before);
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(f.texts(), before);
    // Esc gives the box its old text back but does not end the edit that the typing began.
    QCOMPARE(f.table.state(), Table::State::Edit);
    // Esc reached neither the window's shortcut nor the dialog, which it would close.
    QCOMPARE(shortcuts, 0);
    QVERIFY(f.window.isVisible());

    // Leaving the box carries nothing, and the write finds nothing changed.
    clickIn(f.userBox);
    // The trigger refuses every update of the table, even one that changes no value. The post can
    // therefore pass only if it sends no update at all.
    f.folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                                 "BEGIN SELECT RAISE(ABORT, 'nothing to write'); END"));
    f.table.postIfChanged();
    QVERIFY(!editing(f.table));
    QCOMPARE(f.stored(column), column == notes ? alphaNotes : alphaUrl);
}

void TestDataAware::escapeKeepsWhatAnotherBoxCarried()
{
    Fixture f;
    QVERIFY(f.shown());
    typeAtEnd(f.urlBox, QStringLiteral("/x"));
    // Clicking into the second box carries "/x" from the first into the edit, before "zz" is
    // typed.
    typeAtEnd(f.userBox, QStringLiteral("zz"));
    // Esc drops only what was typed in this box since it was entered: "alzz" goes back to "al",
    // and the URL carried before stays.
    QTest::keyClick(f.userBox, Qt::Key_Escape);
    QCOMPARE(f.userBox->text(), "al");
    QCOMPARE(f.urlBox->text(), alphaUrl + "/x");

    // Esc back in the first box shows what it carried: the edited row's value.
    clickIn(f.urlBox);
    // The box now goes from "/x" to "/xyy" and back to "/x". Going back to the stored URL would
    // lose what was carried earlier.
    QTest::keyClicks(f.urlBox, QStringLiteral("yy"));
    QTest::keyClick(f.urlBox, Qt::Key_Escape);
    QCOMPARE(f.urlBox->text(), alphaUrl + "/x");
    QCOMPARE(f.table.state(), Table::State::Edit);

    f.table.refresh();
    QCOMPARE(f.stored(mainurl), alphaUrl + "/x");
    QCOMPARE(f.stored(username), "al");
    QCOMPARE(f.texts(), (QStringList{alphaUrl + "/x", "al", alphaNotes}));
}

void TestDataAware::switchingWindowsDoesNotLeaveTheBox()
{
    Fixture f;
    QVERIFY(f.shown());
    typeAtEnd(f.urlBox, QStringLiteral("/x"));

    // Activating another window takes the keyboard focus from the box as well, but the user has
    // not left it within its own window, so its text must not be carried.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(f.table.value(mainurl), alphaUrl);

    QVERIFY(f.shown());
    QVERIFY(f.urlBox->hasFocus());
    // Esc can bring back the stored URL only because nothing was carried. Had the switch counted
    // as leaving, the box would go back to the text with "/x".
    QTest::keyClick(f.urlBox, Qt::Key_Escape);
    QCOMPARE(f.urlBox->text(), alphaUrl);
}

void TestDataAware::typingUndoneLeavesANullColumnNull()
{
    Fixture f;
    QVERIFY(f.shown());
    f.table.moveToRow(2); // Beta: username and notes are null
    // The q is typed and removed, so the box ends as empty as it began. Leaving it must not turn
    // the null username into an empty text.
    typeAtEnd(f.userBox, QStringLiteral("q"));
    QTest::keyClick(f.userBox, Qt::Key_Backspace);
    // A real change in another column makes sure that the post does write the row; otherwise the
    // null would prove nothing.
    typeAtEnd(f.urlBox, QStringLiteral("/x"));
    f.table.postIfChanged();
    QCOMPARE(f.stored(mainurl, 1), "http://beta.example/x");
    QCOMPARE(f.stored(username, 1), std::nullopt);
}

void TestDataAware::singleLineBoxStopsAtTheColumnWidth()
{
    Fixture f;
    QVERIFY(f.shown());
    // The limits come from the columns of the open table; the boxes are given none by the Fixture.
    QCOMPARE(f.urlBox->maxLength(), 255);
    QCOMPARE(f.userBox->maxLength(), 100);

    f.folder.exec(QStringLiteral("UPDATE affilates SET username = '%1' WHERE name = 'Alpha'")
                      .arg(QString(98, QLatin1Char('u'))));
    f.table.refresh();
    // There are 98 characters stored and room for 100, so of "abcd" only "ab" goes in.
    typeAtEnd(f.userBox, QStringLiteral("abcd"));
    const QString cut = QString(98, QLatin1Char('u')) + "ab";
    QCOMPARE(f.userBox->text(), cut);
    f.table.postIfChanged();
    QCOMPARE(f.stored(username), cut);

    // A box left untouched never cuts a stored value longer than its width,
    // not even after typing in it was dropped.
    const QString wide(120, QLatin1Char('w'));
    // The value is written straight to the file, past the box's limit: 120 characters in a column
    // whose box takes 100.
    f.folder.exec(
        QStringLiteral("UPDATE affilates SET username = '%1' WHERE name = 'Gamma'").arg(wide));
    f.table.refresh();
    typeAtEnd(f.userBox, QString());
    // Begins an edit in the username box on Alpha's row and then drops it. If the box still
    // counted as changed after the cancel, the next post would write its cut text to Gamma's row.
    QTest::keyClick(f.userBox, Qt::Key_Backspace);
    f.table.cancel();
    f.table.moveToRow(3);
    // The box can show only the first 100 of the 120 characters, so its text differs from the
    // stored value without any typing.
    QCOMPARE(f.userBox->text(), wide.left(100));
    typeAtEnd(f.urlBox, QStringLiteral("/x"));
    f.table.postIfChanged();
    QCOMPARE(f.stored(mainurl, 2), "http://gamma.example/x");
    QCOMPARE(f.stored(username, 2), wide);

    // The memo sets no limit of its own.
    f.table.first();
    // Longer than either single-line limit, 255 and 100, so a limit set on the memo by mistake
    // would show as a cut.
    const QString longNotes(300, QLatin1Char('n'));
    typeAtEnd(f.notesBox, longNotes);
    f.table.postIfChanged();
    QCOMPARE(f.stored(notes), alphaNotes + longNotes);
}

void TestDataAware::disabledBoxTakesNoTyping()
{
    Fixture f;
    QVERIFY(f.shown());
    f.userBox->setEnabled(false);
    clickIn(f.userBox);
    QVERIFY(!f.userBox->hasFocus());
    // The keys are sent to the box directly, without the focus, so it is the box itself that must
    // turn them down.
    QTest::keyClicks(f.userBox, QStringLiteral("abc"));
    QTest::keyClick(f.userBox, Qt::Key_Backspace);
    QCOMPARE(f.userBox->text(), "al");
    QVERIFY(!editing(f.table));
}

void TestDataAware::refusedWriteKeepsTheTypedTextForASecondTry()
{
    Fixture f;
    QVERIFY(f.shown());
    // Only a URL that contains "bad" is refused, so the same edit can be put right and posted
    // again.
    f.folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                                 "WHEN NEW.mainurl LIKE '%bad%' "
                                 "BEGIN SELECT RAISE(ABORT, 'no bad urls'); END"));
    typeAtEnd(f.urlBox, QStringLiteral("/bad"));
    // A second box is changed too, because the refusal must keep the whole edit and not just the
    // text of the box at fault.
    typeAtEnd(f.notesBox, QStringLiteral("!"));

    // The refresh posts first and the refused post throws, so the row is not read again and the
    // typed texts are not overwritten.
    QVERIFY_THROWS_EXCEPTION(StoreError, f.table.refresh());
    QCOMPARE(f.texts(), (QStringList{alphaUrl + "/bad", "al", alphaNotes + "!"}));
    QCOMPARE(f.table.state(), Table::State::Edit);
    QCOMPARE(f.stored(mainurl), alphaUrl);

    clickIn(f.urlBox);
    QTest::keyClick(f.urlBox, Qt::Key_End);
    // Three backspaces take off "bad" and leave the slash, and "good" then makes the ending
    // "/good".
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.urlBox, Qt::Key_Backspace);
    QTest::keyClicks(f.urlBox, QStringLiteral("good"));
    f.table.refresh();
    QVERIFY(!editing(f.table));
    // The second try writes the whole edit, including the notes, which were not touched again
    // after the refusal.
    QCOMPARE(f.stored(mainurl), alphaUrl + "/good");
    QCOMPARE(f.stored(notes), alphaNotes + "!");
    QCOMPARE(f.texts(), (QStringList{alphaUrl + "/good", "al", alphaNotes + "!"}));
}

void TestDataAware::closedTableTakesNoTyping()
{
    // The table stays closed while the boxes are bound and shown, so there is no row that typing
    // could belong to.
    Fixture f(Fixture::Rows::Sample, false);
    QVERIFY(f.shown());
    typeAtEnd(f.urlBox, QStringLiteral("abc"));
    typeAtEnd(f.notesBox, QStringLiteral("abc"));
    QTest::keyClick(f.notesBox, Qt::Key_Return);
    QCOMPARE(f.texts(), (QStringList{"", "", ""}));

    // Opened afterwards, the boxes show the row, take its widths and typing.
    f.table.open();
    QCOMPARE(f.texts(), (QStringList{alphaUrl, "al", alphaNotes}));
    // The width is known only once the table is open, so opening must hand it to boxes that were
    // bound before.
    QCOMPARE(f.userBox->maxLength(), 100);
    typeAtEnd(f.urlBox, QStringLiteral("/x"));
    QCOMPARE(f.table.state(), Table::State::Edit);
    QCOMPARE(f.urlBox->text(), alphaUrl + "/x");
}

// The boxes are widgets and the tests use the clipboard, so a full QApplication is needed.
QTEST_MAIN(TestDataAware)
#include "tst_dataaware.moc"
