// The two add dialogs driven as a user drives them, over a real program
// folder: the popup item opens one, the name is typed, Ok is clicked.
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "widgets/FlatLook.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Tells the helpers and the data rows which of the two dialogs is meant. Code that tests for
// Affiliate takes the other value as the program dialog.
enum class Dialog { Affiliate, Program };

// One caption per line, ended by CR LF, with one leading tab per level. The record-number file
// next to it has one number per line in the same order, so the two must keep the same number of
// lines.
const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// The refusals are compared whole with the entries of messages(), so the part before the bar and
// the spelling must match what is shown to the letter.
const QString AffiliateRefusal =
    QStringLiteral("Error|You didn't enter a affilate name or affilate already exists");
const QString ProgramRefusal =
    QStringLiteral("Error|You didn't enter a program name or program already exists");
const QString UnsafeName =
    QStringLiteral("Error|A name cannot begin with a space or a tab, nor contain a line break");
const QString HalfACharacter =
    QStringLiteral("Error|A name cannot hold half of a character (a lone surrogate)");
const QString NoAffiliateSelected =
    QStringLiteral("Error|Select the affiliate to add the program to first, then click Ok again");
const QString KindsNotKept =
    QStringLiteral("Error|\"My Affilates\" is the name of the tree's root: the programs under an "
                   "entry of that name would turn into affiliates at the next start");
// Label9 shows this after an affiliate add that went through and after a refused name alike, and
// also before any add has run. Finding it therefore does not prove that a command ran.
const QString AffiliateDone = QStringLiteral("Nothing selected or affilate not found");
const QString ProgramDone = QStringLiteral("Nothing selected or program not found");
// Label9 keeps this text when the row's insert or the save of the tree files fails. That tells
// such a failure from a refused name, which ends with one of the two texts above.
const QString PleaseWait = QStringLiteral("Please wait, adding data");

// The sample catalogue: one affiliate with one program.
const QByteArray SampleTree("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n");
// Line by line: -1 for the root, 1 for ShopA, 1 for PlanB. The two 1s do not clash, because
// affiliates and programs are numbered in separate tables.
const QByteArray SampleSettings("-1\r\n1\r\n1\r\n");
// The mark after ShopA makes the selection part of the comparison: a test that compares with this
// list has to click ShopA first.
const QStringList SampleNodes{"My Affilates [1] #-1", "\tShopA [2] #1 *", "\t\tPlanB [3] #1"};

// Each node as "<one tab per level>caption [kind] #record", with " *" after
// the selected one.
QStringList dumpTree(const CatalogueView &tree)
{
    // The selected node goes into the dump, so comparing two dumps checks captions, kinds, record
    // numbers and the selection at once.
    return dumpNodes(tree.nodes(), tree.selected());
}

} // namespace

// Lets the enum travel in a QVariant, which addColumn and QFETCH need. It specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Dialog)

class TestAddDialogs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each data row, not once per test function, so no
    // row sees the folder or windows of the one before.
    void init();
    void cleanup();

    // QtTest pairs slots by name: the one ending in _data fills the rows, then its namesake runs
    // once for each. Renaming one of a pair without the other breaks the link.
    void layout_data();
    void layout();
    void names_data();
    void names();
    void addsUnderTheirParentsAndRestartReadsThemBack();
    void noNodeSelected_data();
    void noNodeSelected();
    void refusedPost_data();
    void refusedPost();
    void failedSaveUndoesTheAdd_data();
    void failedSaveUndoesTheAdd();
    void refusalsAndThePendingEdit_data();
    void refusalsAndThePendingEdit();
    void refusedNameThenGoodName();
    void enterPressesOkEscCloses_data();
    void enterPressesOkEscCloses();
    void theNameBoxHasTheFocus_data();
    void theNameBoxHasTheFocus();
    void typingGoesOnInTheNewEntry_data();
    void typingGoesOnInTheNewEntry();
    void closeBoxEmptiesTheBoxAndKeepsThePlace();
    void choosingTheItemAgainKeepsTheText();
    void bothOpenBesideAUsableMainWindow();

private:
    void sampleCatalogue() const;
    // Creates the three windows as the program does and shows the main one.
    void start();
    AddDialog *dialog(Dialog d) const;
    QAction *item(Dialog d) const;
    void open(Dialog d);
    void type(Dialog d, const QString &text);
    void ok(Dialog d);
    void click(const QString &caption);

    // Owns the program folder and the windows of the current row; null outside init() to
    // cleanup(), so the helpers may be called only from within a test.
    std::unique_ptr<WindowFixture> m_window;
};

void TestAddDialogs::init()
{
    m_window = std::make_unique<WindowFixture>();
}

// Runs also when a failed check made the test return early, so the next row still begins without
// the old windows.
void TestAddDialogs::cleanup()
{
    m_window.reset();
}

// The four writes have to agree: ShopA and PlanB are each the first row of their table, which is
// what the two 1s of the settings refer to. Call it before start(), which opens the windows over
// these files.
void TestAddDialogs::sampleCatalogue() const
{
    ProgramFolder &folder = m_window->folder();
    folder.write(TreeFile, SampleTree);
    folder.write(RecordNumberFile, SampleSettings);
    folder.addRows(Affilates, {QStringLiteral("ShopA")});
    folder.addRows(Program, {QStringLiteral("PlanB")});
}

void TestAddDialogs::start()
{
    m_window->openWindows();
    m_window->mainWindow()->show();
    // A failed check in a helper returns from the helper alone: the row is marked as failed, but
    // the calling test goes on with its next line.
    QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
}

AddDialog *TestAddDialogs::dialog(Dialog d) const
{
    // The two arms have unrelated pointer types, so one is cast to the common base and the other
    // then converts to it by itself.
    return d == Dialog::Affiliate ? static_cast<AddDialog *>(m_window->addAffiliateDialog())
                                  : m_window->addProgramDialog();
}

QAction *TestAddDialogs::item(Dialog d) const
{
    // The actions are looked up by object name, so these strings have to follow the names set in
    // the main window, spelling included.
    return d == Dialog::Affiliate
               ? control<QAction>(*m_window->mainWindow(), "Addaffilate1")
               : control<QAction>(*m_window->mainWindow(), "Addaffilateprogram1");
}

void TestAddDialogs::open(Dialog d)
{
    // Triggers the action directly, without showing the popup menu; typingGoesOnInTheNewEntry() is
    // the test that goes through the menu itself.
    item(d)->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(dialog(d)));
}

// Plain ASCII is typed key by key; anything else (tab, line breaks, NUL,
// letters beyond ASCII) comes in by pasting, as a user would bring it.
void TestAddDialogs::type(Dialog d, const QString &text)
{
    QLineEdit *box = dialog(d)->nameEdit;
    // Text goes in at the cursor and nothing is cleared first: over a name that a refusal kept,
    // the caller has to select the old text before typing.
    box->setFocus();
    // True for an empty name too, since no character fails the test: keyClicks then types nothing
    // and the box stays as it was. "Shop\nC" holds a line feed, below the blank, and takes the
    // clipboard way.
    const bool typable = std::none_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() < u' ' || c.unicode() > u'~'; });
    if (typable) {
        QTest::keyClicks(box, text);
        return;
    }
    QApplication::clipboard()->setText(text);
    QTest::keySequence(box, QKeySequence::Paste);
    // Shows that the box took tabs, line breaks and NUL unchanged, so a refusal that follows is
    // the dialog's own answer and not the effect of a filtering box. It compares the whole text,
    // so the box must be empty or fully selected before a paste.
    QCOMPARE(box->text(), text);
}

void TestAddDialogs::ok(Dialog d)
{
    // A real click on the middle of the button, so the dialog has to be showing. A dialog that a
    // refusal left open takes a second ok() without another open().
    QTest::mouseClick(dialog(d)->okButton, Qt::LeftButton);
}

void TestAddDialogs::click(const QString &caption)
{
    CatalogueView &tree = *treeOf(*m_window->mainWindow());
    // The node is found by its caption alone, so the tests click only captions that occur once in
    // the tree at that moment. The check after it makes sure that the click also selected the
    // node.
    clickNode(tree, caption);
    QCOMPARE(tree.selected(), nodeCalled(tree, caption));
}

void TestAddDialogs::layout_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The designed area without the border: 281 by 91 makes a window of 291 by 101, as 5 pixels
    // are added on each side.
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("prompt");
    // A lower bound rather than an exact width, since the label grows with the font that draws it.
    QTest::addColumn<int>("promptWidth");

    QTest::newRow("add affiliate") << Dialog::Affiliate << "Form2"
                                   << "Add new affilate" << QSize(281, 91)
                                   << "Enter the name of the affilate and click Ok" << 199;
    QTest::newRow("add program") << Dialog::Program << "Form3"
                                 << "Add new program" << QSize(282, 90)
                                 << "Enter the name of the program and click Ok" << 206;
}

void TestAddDialogs::layout()
{
    QFETCH(Dialog, d);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QString, prompt);
    QFETCH(int, promptWidth);
    // Everything up to open() is checked on a dialog that has not been shown yet; position and
    // focus need it on the screen and come last.
    start();
    AddDialog *w = dialog(d);

    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(!w->isVisible());
    // A tool window whose title bar holds only a close box.
    const Qt::WindowFlags flags = w->windowFlags();
    // The window type is a value within the masked bits, and Qt::Tool shares bits with Qt::Popup
    // and Qt::Dialog. Testing for the bits of Tool alone would not rule out a type that contains
    // them too.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(
        flags.testFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint));
    // One hint among these is enough to fail, because the masked result is then not zero. The
    // check before it is the opposite kind: it needs each of its three hints to be set.
    QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
    // The designed client area inside a 5-pixel border, not resizable.
    QCOMPARE(w->size(), clientSize.grownBy(QMargins(5, 5, 5, 5)));
    // Equal minimum and maximum sizes are how a widget is held at one size.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->font(), FlatLook::designFont());
    QCOMPARE(w->font().pixelSize(), 11);
    // QIcon has no comparison of its own, so the sizes it offers are compared instead.
    QCOMPARE(w->windowIcon().availableSizes(),
             m_window->mainWindow()->windowIcon().availableSizes());
    // Without this, two windows that both lack an icon would pass the comparison above with two
    // empty lists.
    QVERIFY(!w->windowIcon().availableSizes().isEmpty());

    // The rectangles are in the designed area's coordinates, without the border. Button1 at (200,
    // 56) is therefore expected at (205, 61) in the window.
    const std::tuple<const char *, QWidget *, QRect> controls[] = {
        {"Bevel1", w->frame, QRect(0, 0, 281, 89)},
        {"Label1", w->nameLabel, QRect(8, 8, promptWidth, 13)},
        {"Edit1", w->nameEdit, QRect(24, 24, 241, 21)},
        {"Button1", w->okButton, QRect(200, 56, 75, 25)},
    };
    for (const auto &[objectName, control, geometry] : controls) {
        // Compares pointers: the widget found by its object name and the dialog's public member
        // must be one and the same.
        QCOMPARE(w->findChild<QWidget *>(QString::fromLatin1(objectName)), control);
        // Mapped to the window rather than read from pos(), so the check holds however deeply the
        // control is nested in other widgets.
        QCOMPARE(control->mapTo(w, QPoint(0, 0)), geometry.topLeft() + QPoint(5, 5));
        QCOMPARE(control->height(), geometry.height());
        // A label may be wider where the font in use draws its caption wider.
        if (control == w->nameLabel)
            QVERIFY(control->width() >= geometry.width());
        else
            QCOMPARE(control->width(), geometry.width());
    }
    QCOMPARE(w->frame->frameShape(), QFrame::Box);
    QCOMPARE(w->nameLabel->text(), prompt);
    QVERIFY(w->nameEdit->text().isEmpty());
    // A QLineEdit stops at 32767 characters unless told otherwise, and would cut a longer pasted
    // name without a word.
    QVERIFY(w->nameEdit->maxLength() >= std::numeric_limits<int>::max());
    QCOMPARE(w->okButton->text(), QStringLiteral("Ok"));
    // Enter presses it.
    QVERIFY(w->okButton->isDefault());

    // Centred on the desktop the first time; nameEdit first, Ok second.
    open(d);
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus checks below have to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QPoint desktopCentre = w->screen()->availableGeometry().center();
    // Within its frame's width of the centre: the frame is not known before
    // the first showing.
    const QPoint frameMargin = w->geometry().topLeft() - w->frameGeometry().topLeft();
    // The tolerance is the left and top frame widths added up, plus 1 for the rounding of center()
    // to whole pixels. A frame of 1 at the left and 20 at the top allows a distance of 22.
    QVERIFY((w->geometry().center() - desktopCentre).manhattanLength() <=
            frameMargin.manhattanLength() + 1);
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);
    QTest::keyClick(w->nameEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->okButton);
    // This second Tab leads back to the name box, which shows that the tab chain holds these two
    // controls and no other.
    QTest::keyClick(w->okButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);
}

// Ok with ShopA selected, over the sample catalogue.
void TestAddDialogs::names_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("affiliates");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("caption");
    // Also decides what the name box should hold: the refused name while the dialog is open,
    // nothing once it has closed.
    QTest::addColumn<bool>("stillOpen");

    const QStringList shops{QStringLiteral("ShopA")};
    const QStringList plans{QStringLiteral("PlanB")};
    // A refusal leaves both tables, the tree with ShopA selected and both files as they were; only
    // the message differs from row to row. The placeholder Panel2 shows, and Label9 takes the text
    // of the dialog that refused.
    auto refused = [&](const char *row, Dialog d, const QString &name, const QString &message) {
        QTest::newRow(row) << d << name << QStringList{message} << shops << plans << SampleNodes
                           << SampleTree << SampleSettings << "Panel2"
                           << (d == Dialog::Affiliate ? AffiliateDone : ProgramDone) << true;
    };
    // A new affiliate goes under the root, a new program under ShopA; each
    // gets its table's row count as its record number.
    auto affiliate = [&](const char *row, const QString &name) {
        // For "shopa" the tree file gains the line "\tshopa" and the settings a 2, the new row's
        // number. The selection mark moves from ShopA to the new node, which Panel3 then shows.
        QTest::newRow(row) << Dialog::Affiliate << name << QStringList()
                           << shops + QStringList{name} << plans
                           << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1",
                                          "\t\tPlanB [3] #1", "\t" + name + " [2] #2 *"}
                           << SampleTree + "\t" + name.toUtf8() + "\r\n"
                           << SampleSettings + "2\r\n"
                           << "Panel3 " + name << AffiliateDone << false;
    };
    auto program = [&](const char *row, const QString &name) {
        // ShopA is the last affiliate of the sample, so its new child also lands at the end of the
        // tree, and both files can be expected as the old text plus one line.
        QTest::newRow(row) << Dialog::Program << name << QStringList() << shops
                           << plans + QStringList{name}
                           << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1",
                                          "\t\tPlanB [3] #1", "\t\t" + name + " [3] #2 *"}
                           << SampleTree + "\t\t" + name.toUtf8() + "\r\n"
                           << SampleSettings + "2\r\n"
                           << "Panel4 " + name << ProgramDone << false;
    };

    // type() enters nothing for this name, so Ok is clicked on a box that was never filled.
    refused("affiliate: empty", Dialog::Affiliate, QString(), AffiliateRefusal);
    refused("program: empty", Dialog::Program, QString(), ProgramRefusal);
    refused("affiliate: taken", Dialog::Affiliate, QStringLiteral("ShopA"), AffiliateRefusal);
    refused("program: taken", Dialog::Program, QStringLiteral("PlanB"), ProgramRefusal);
    // The duplicate check looks at the dialog's own table only, so one name may stand for an
    // affiliate and a program side by side.
    affiliate("affiliate: taken only by a program", QStringLiteral("PlanB"));
    program("program: taken only by an affiliate", QStringLiteral("ShopA"));
    // Names are compared exactly: another case, a blank at the end or a second blank inside makes
    // a new name.
    affiliate("affiliate: differs in case", QStringLiteral("shopa"));
    program("program: differs in case", QStringLiteral("planb"));
    affiliate("affiliate: differs by a trailing blank", QStringLiteral("ShopA "));
    affiliate("affiliate: blanks inside", QStringLiteral("Shop  A"));
    affiliate("affiliate: not plain ASCII", QStringLiteral("Caf\u00e9 M\u00fcller"));
    // The emoji takes two UTF-16 units, a complete surrogate pair, and is accepted; the lone half
    // further down is refused.
    program("program: CJK, an emoji and a byte-order mark inside",
            QStringLiteral("\u5546\u5e97 \U0001F6D2\ufeffB"));

    refused("affiliate: begins with a blank", Dialog::Affiliate, QStringLiteral(" ShopC"),
            UnsafeName);
    refused("affiliate: blanks only", Dialog::Affiliate, QStringLiteral("  "), UnsafeName);
    // Without its blank this name would be a duplicate. The message expected is the one about the
    // blank, not the one for a taken name.
    refused("affiliate: begins with a blank, else taken", Dialog::Affiliate,
            QStringLiteral(" ShopA"), UnsafeName);
    // In the tree file a tab before the caption counts as a level: this program would be written
    // one level deeper than it stands.
    refused("program: begins with a tab", Dialog::Program, QStringLiteral("\tPlanC"), UnsafeName);
    // A line break ends an entry in the tree file, so the rest of the name would be read as an
    // entry of its own.
    refused("affiliate: line feed inside", Dialog::Affiliate, QStringLiteral("Shop\nC"),
            UnsafeName);
    refused("program: carriage return at the end", Dialog::Program, QStringLiteral("PlanC\r"),
            UnsafeName);
    refused("affiliate: NUL inside", Dialog::Affiliate,
            QStringLiteral("Shop") + QChar(u'\0') + QStringLiteral("C"),
            QStringLiteral("Error|A name cannot contain a NUL character"));
    // A byte-order mark opening a caption is its own character: the blank
    // after it stays part of the name at the next start.
    affiliate("affiliate: byte-order mark, then a blank", QStringLiteral("\ufeff ShopC"));
    // 0xD83D is the first half of a pair, and the C after it is no second half, so the name has no
    // UTF-8 form in which it could be stored.
    refused("program: lone high surrogate", Dialog::Program,
            QStringLiteral("Plan") + QChar(0xD83D) + QStringLiteral("C"), HalfACharacter);
    // Kinds follow the parent's caption at the next start: what went under
    // an entry of the root's name would come back as an affiliate.
    refused("affiliate: named like the root", Dialog::Affiliate, QStringLiteral("My Affilates"),
            KindsNotKept);
    refused("program: named like the root", Dialog::Program, QStringLiteral("My Affilates"),
            KindsNotKept);
}

void TestAddDialogs::names()
{
    QFETCH(Dialog, d);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, affiliates);
    QFETCH(QStringList, programs);
    QFETCH(QStringList, nodes);
    QFETCH(QByteArray, treeFile);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, pane);
    QFETCH(QString, caption);
    QFETCH(bool, stillOpen);
    sampleCatalogue();
    start();
    // Comes before the dialog opens: the expected rows count on ShopA being the parent of a new
    // program and the node that a refusal leaves selected.
    click(QStringLiteral("ShopA"));

    open(d);
    type(d, name);
    ok(d);

    QCOMPARE(m_window->messages(), messages);
    // Read back from the program folder rather than from the windows, so these checks see what was
    // really stored.
    QCOMPARE(m_window->folder().names(Affilates), affiliates);
    QCOMPARE(m_window->folder().names(Program), programs);
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())), nodes);
    QCOMPARE(m_window->folder().read(TreeFile), treeFile);
    QCOMPARE(m_window->folder().read(RecordNumberFile), settingsFile);
    QCOMPARE(visiblePane(*m_window->mainWindow()), pane);
    QCOMPARE(control<QLabel>(*m_window->mainWindow(), "Label9")->text(), caption);
    QCOMPARE(dialog(d)->isVisible(), stillOpen);
    // A refused name stays for correcting; a closed dialog starts empty.
    QCOMPARE(dialog(d)->nameEdit->text(), stillOpen ? name : QString());
}

// Five adds in one session, each building on the state that the last one left, so the steps cannot
// be reordered or run singly. A step without a node to click adds with the previous step's new
// node still selected, which is how PlanB comes to be under ShopA.
void TestAddDialogs::addsUnderTheirParentsAndRestartReadsThemBack()
{
    struct Step
    {
        const char *select; // the node clicked first, or none
        Dialog d;
        const char *name;
        QStringList nodes;
        QByteArray treeFile;
        QByteArray settingsFile;
        const char *pane;
    };
    // The files follow the order of the tree, not that of the adds. SubPlan is the third program
    // and gets record 3, but stands right after PlanB, so the last step's settings read -1, 1, 1,
    // 3, 2, 2.
    const Step steps[] = {
        {"My Affilates",
         Dialog::Affiliate,
         "ShopA",
         {"My Affilates [1] #-1", "\tShopA [2] #1 *"},
         "My Affilates\r\n\tShopA\r\n",
         "-1\r\n1\r\n",
         "Panel3 ShopA"},
        {nullptr,
         Dialog::Program,
         "PlanB",
         {"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1 *"},
         "My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n",
         "-1\r\n1\r\n1\r\n",
         "Panel4 PlanB"},
        // An affiliate goes under the root while a program is selected.
        {nullptr,
         Dialog::Affiliate,
         "ShopC",
         {"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1", "\tShopC [2] #2 *"},
         "My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n\tShopC\r\n",
         "-1\r\n1\r\n1\r\n2\r\n",
         "Panel3 ShopC"},
        {nullptr,
         Dialog::Program,
         "PlanC",
         {"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1", "\tShopC [2] #2",
          "\t\tPlanC [3] #2 *"},
         "My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n\tShopC\r\n\t\tPlanC\r\n",
         "-1\r\n1\r\n1\r\n2\r\n2\r\n",
         "Panel4 PlanC"},
        {"PlanB",
         Dialog::Program,
         "SubPlan",
         {"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1", "\t\t\tSubPlan [3] #3 *",
          "\tShopC [2] #2", "\t\tPlanC [3] #2"},
         "My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n\t\t\tSubPlan\r\n\tShopC\r\n\t\tPlanC\r\n",
         "-1\r\n1\r\n1\r\n3\r\n2\r\n2\r\n",
         "Panel4 SubPlan"},
    };

    // No sample is written first: the program starts on a folder without a catalogue, and the tree
    // begins with the root alone.
    start();
    for (const Step &step : steps) {
        if (step.select)
            click(QString::fromUtf8(step.select));
        open(step.d);
        type(step.d, QString::fromUtf8(step.name));
        ok(step.d);
        QCOMPARE(m_window->messages(), QStringList());
        QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())), step.nodes);
        QCOMPARE(m_window->folder().read(TreeFile), step.treeFile);
        QCOMPARE(m_window->folder().read(RecordNumberFile), step.settingsFile);
        QCOMPARE(visiblePane(*m_window->mainWindow()), QString::fromUtf8(step.pane));
        // Each parent opens to show its new child.
        CatalogueView &tree = *treeOf(*m_window->mainWindow());
        // isExpanded() takes a position in nodes(), so the parent of the new node is first looked
        // up there.
        QVERIFY(tree.isExpanded(tree.nodes().indexOf(tree.selected()->parent())));
        // With updates left off the widget would no longer repaint, although its nodes would still
        // compare as right.
        QVERIFY(tree.updatesEnabled());
    }
    QCOMPARE(m_window->folder().names(Affilates), (QStringList{"ShopA", "ShopC"}));
    // Table order is the order of the adds, so SubPlan comes last here although the tree shows it
    // before PlanC.
    QCOMPARE(m_window->folder().names(Program), (QStringList{"PlanB", "PlanC", "SubPlan"}));

    // The next start gives every entry back with its kind.
    m_window->closeWindows();
    // closeWindows() leaves the folder in place, so the new windows read what the five adds wrote.
    start();
    QCOMPARE(m_window->messages(), QStringList());
    // The same nodes as after the last step but without the mark: the selection does not survive a
    // restart.
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())),
             (QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1",
                          "\t\t\tSubPlan [3] #3", "\tShopC [2] #2", "\t\tPlanC [3] #2"}));
    QCOMPARE(m_window->folder().names(Program), (QStringList{"PlanB", "PlanC", "SubPlan"}));
}

void TestAddDialogs::noNodeSelected_data()
{
    QTest::addColumn<QString>("select"); // empty: none, as right after start
    QTest::addColumn<bool>("restart");   // as at the first start, or after a restart

    QTest::newRow("first run: nothing selected yet") << "" << false;
    QTest::newRow("after a restart: nothing selected yet") << "" << true;
    QTest::newRow("the root selected") << "My Affilates" << false;
}

// An affiliate always goes under the root, whatever is selected; a program
// needs its affiliate selected, and the refusal says so and keeps the name.
void TestAddDialogs::noNodeSelected()
{
    QFETCH(QString, select);
    QFETCH(bool, restart);
    // The sample files play the part of an earlier run's output; without them the tree holds the
    // root alone.
    if (restart)
        sampleCatalogue();
    start();
    if (!select.isEmpty())
        click(select);
    // Checks the starting point itself: a node is selected exactly when the row names one to
    // click.
    QCOMPARE(treeOf(*m_window->mainWindow())->selected() == nullptr, select.isEmpty());
    const QStringList nodesBefore = dumpTree(*treeOf(*m_window->mainWindow()));
    const QByteArray treeBefore = m_window->folder().read(TreeFile);
    const QByteArray settingsBefore = m_window->folder().read(RecordNumberFile);
    // 0 on a first run and 1 after a restart; the number expected for PlanZ at the end is worked
    // out from it.
    const int programsBefore = m_window->folder().rowCount(Program);

    open(Dialog::Program);
    type(Dialog::Program, QStringLiteral("PlanZ"));
    ok(Dialog::Program);
    QCOMPARE(m_window->messages(), QStringList{NoAffiliateSelected});
    QCOMPARE(m_window->folder().rowCount(Program), programsBefore);
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())), nodesBefore);
    QCOMPARE(m_window->folder().read(TreeFile), treeBefore);
    QCOMPARE(m_window->folder().read(RecordNumberFile), settingsBefore);
    QVERIFY(dialog(Dialog::Program)->isVisible());
    QCOMPARE(dialog(Dialog::Program)->nameEdit->text(), QStringLiteral("PlanZ"));
    QCOMPARE(visiblePane(*m_window->mainWindow()), QStringLiteral("Panel2"));
    QCOMPARE(control<QLabel>(*m_window->mainWindow(), "Label9")->text(), ProgramDone);

    // Messages pile up over a test. Without clearing, the refusal just checked would still be in
    // the list when the next add is expected to bring none.
    m_window->messages().clear();
    open(Dialog::Affiliate);
    type(Dialog::Affiliate, QStringLiteral("ShopZ"));
    ok(Dialog::Affiliate);
    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!dialog(Dialog::Affiliate)->isVisible());
    // The add moves the selection to ShopZ. In the row that starts with the root selected the old
    // mark has to go from the expected list; in the others there is none to remove.
    QStringList unselected = nodesBefore;
    unselected.replaceInStrings(QStringLiteral(" *"), QString());
    // ShopZ is the second affiliate after a restart, next to ShopA, and the first one on a first
    // run.
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())),
             unselected + QStringList{"\tShopZ [2] #" + QString::number(restart ? 2 : 1) + " *"});
    QCOMPARE(m_window->folder().read(TreeFile),
             (restart ? SampleTree : QByteArray("My Affilates\r\n")) + "\tShopZ\r\n");
    QCOMPARE(visiblePane(*m_window->mainWindow()), QStringLiteral("Panel3 ShopZ"));

    // With the new affiliate selected, the program the dialog kept goes
    // under it.
    ok(Dialog::Program);
    QCOMPARE(m_window->messages(), QStringList());
    // PlanZ becomes record 1 on a first run and record 2 after a restart, where PlanB is there
    // already.
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())).last(),
             "\t\tPlanZ [3] #" + QString::number(programsBefore + 1) + " *");
    QVERIFY(!dialog(Dialog::Program)->isVisible());
}

void TestAddDialogs::refusedPost_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("node");
    // The sample has one row in each table, so the new entry is number 2 either way; its level and
    // its kind are what differ.
    QTest::newRow("affiliate") << Dialog::Affiliate << Affilates << "\tShopB [2] #2 *";
    QTest::newRow("program") << Dialog::Program << Program << "\t\tShopB [3] #2 *";
}

void TestAddDialogs::refusedPost()
{
    QFETCH(Dialog, d);
    QFETCH(QString, table);
    QFETCH(QString, node);
    sampleCatalogue();
    // The trigger makes the engine refuse each insert into this table with the given text, while
    // reads and the other table go on working.
    m_window->folder().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" BEGIN "
                                           "SELECT RAISE(ABORT, 'the disk is full'); END")
                                .arg(table));
    start();
    click(QStringLiteral("ShopA"));
    const QStringList rowsBefore = m_window->folder().names(table);

    open(d);
    type(d, QStringLiteral("ShopB"));
    ok(d);

    // The engine's own text is shown, with a full stop added at its end that the trigger's text
    // does not have.
    QCOMPARE(m_window->messages(), QStringList{QStringLiteral("Orvanta|the disk is full.")});
    QVERIFY(dialog(d)->isVisible());
    QCOMPARE(dialog(d)->nameEdit->text(), QStringLiteral("ShopB"));
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())), SampleNodes);
    QVERIFY(treeOf(*m_window->mainWindow())->updatesEnabled());
    QCOMPARE(m_window->folder().read(TreeFile), SampleTree);
    QCOMPARE(m_window->folder().read(RecordNumberFile), SampleSettings);
    QCOMPARE(m_window->folder().names(table), rowsBefore);
    QCOMPARE(visiblePane(*m_window->mainWindow()), QStringLiteral("Panel2"));
    // The text from before the insert stays: the add was broken off halfway, unlike a refused
    // name, after which Label9 shows its usual text again.
    QCOMPARE(control<QLabel>(*m_window->mainWindow(), "Label9")->text(), PleaseWait);

    // The half-made row is gone: once the engine takes rows again, the same
    // Ok adds the entry.
    m_window->folder().exec(QStringLiteral("DROP TRIGGER refuse"));
    m_window->messages().clear();
    ok(d);
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(m_window->folder().names(table), rowsBefore + QStringList{QStringLiteral("ShopB")});
    // The node carries record 2, the number it would have had without the failure: the refused
    // insert used none up.
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())).last(), node);
    QVERIFY(!dialog(d)->isVisible());
}

void TestAddDialogs::failedSaveUndoesTheAdd_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::addColumn<QString>("table");
    QTest::newRow("affiliate") << Dialog::Affiliate << Affilates;
    QTest::newRow("program") << Dialog::Program << Program;
}

// The tree files cannot be written (a full disk): the new row and node go
// again, so that no row is left that the next start would show no node for,
// its name refused for good.
void TestAddDialogs::failedSaveUndoesTheAdd()
{
    // Here the row can be stored and only the save after it fails, so the add has more to take
    // back than in refusedPost().
    QFETCH(Dialog, d);
    QFETCH(QString, table);
    sampleCatalogue();
    // Affiliates without rows make the tree file far larger than the data
    // file and its journal: a size limit between the two stops only the
    // tree files.
    ProgramFolder &folder = m_window->folder();
    QByteArray tree = SampleTree;
    QByteArray settings = SampleSettings;
    for (int i = 0; i < 2000; ++i) {
        // 91 bytes and the digits of the number: 2000 such lines and the sample come to 188921
        // bytes.
        tree += "\tPadding " + QByteArray::number(i) + QByteArray(80, '.') + "\r\n";
        // -1 as for the root, since no row stands behind these entries. One goes in for each
        // padding line, which keeps the two files in step.
        settings += "-1\r\n";
    }
    folder.write(TreeFile, tree);
    folder.write(RecordNumberFile, settings);
    start();
    click(QStringLiteral("ShopA"));
    const QStringList nodesBefore = dumpTree(*treeOf(*m_window->mainWindow()));
    const QStringList rowsBefore = folder.names(table);
    // The names in the folder before the attempt; compared again afterwards, they show whether the
    // failed save left a file behind.
    const QStringList entriesBefore = folder.entries();
    // 94460 bytes: about half of what the tree file needs, while the settings file, at 8010 bytes,
    // would still fit. That is why the message expected below names the tree file.
    const qint64 limit = tree.size() / 2;
    // Guards the setup: with the data file under half the limit there is room for it to grow by a
    // row. If it were larger, the insert could fail first and the test would no longer reach the
    // save.
    QVERIFY(QFileInfo(folder.file(QStringLiteral("affilates.dat"))).size() < limit / 2);

    open(d);
    type(d, QStringLiteral("ShopB"));
    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        // Holds for this block only. It has to be gone before the checks and the second try below,
        // which need to write again.
        const FileSizeLimit full(limit);
        ok(d);
    }

    // The path is shown with the system's own separators, so the expected text is converted in the
    // same way.
    QCOMPARE(m_window->messages(),
             QStringList{QStringLiteral("Orvanta|Cannot create file \"%1\". File too large.")
                             .arg(QDir::toNativeSeparators(folder.file(TreeFile)))});
    QCOMPARE(folder.names(table), rowsBefore);
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())), nodesBefore);
    // The old tree file has to survive whole: a save that cut it short before failing would show
    // up here.
    QCOMPARE(folder.read(TreeFile), tree);
    QCOMPARE(folder.read(RecordNumberFile), settings);
    QCOMPARE(folder.entries(), entriesBefore);
    // As when the store refuses the row: the dialog keeps the name for
    // another try, the placeholder shows.
    QVERIFY(dialog(d)->isVisible());
    QCOMPARE(dialog(d)->nameEdit->text(), QStringLiteral("ShopB"));
    QCOMPARE(visiblePane(*m_window->mainWindow()), QStringLiteral("Panel2"));
    QCOMPARE(control<QLabel>(*m_window->mainWindow(), "Label9")->text(), PleaseWait);
    QVERIFY(treeOf(*m_window->mainWindow())->updatesEnabled());

    // With room again, the same Ok adds the entry: the name is free.
    m_window->messages().clear();
    ok(d);
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(folder.names(table), rowsBefore + QStringList{QStringLiteral("ShopB")});
    // Counted rather than compared with the last node: a new program goes under ShopA, ahead of
    // the 2000 padding entries, and only a new affiliate comes at the end.
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())).size(), nodesBefore.size() + 1);
    QVERIFY(!dialog(d)->isVisible());
}

// A name the tree file cannot carry is refused before the duplicate check,
// so the affiliate pane's pending edit stays pending; the duplicate check
// itself scans the table and writes it.
void TestAddDialogs::refusalsAndThePendingEdit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("mainUrls");
    // The stored address remains null, which shows that neither opening the dialog nor the refusal
    // wrote the edit.
    QTest::newRow("begins with a blank") << " ShopC" << UnsafeName << QStringList{"<null>"};
    QTest::newRow("taken") << "ShopA" << AffiliateRefusal << QStringList{"http://a.example"};
}

void TestAddDialogs::refusalsAndThePendingEdit()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QStringList, mainUrls);
    sampleCatalogue();
    start();
    click(QStringLiteral("ShopA"));
    control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2")->setFocus();
    // Typed but not posted: from here on the address is in the edit box alone, and the table still
    // holds null.
    QTest::keyClicks(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"),
                     QStringLiteral("http://a.example"));

    open(Dialog::Affiliate);
    type(Dialog::Affiliate, name);
    ok(Dialog::Affiliate);

    QCOMPARE(m_window->messages(), QStringList{message});
    QStringList stored;
    // A null is spelled out, so that an address that was never written is not mistaken for one
    // stored as empty text.
    for (const auto &url : m_window->folder().column(Affilates, QStringLiteral("mainurl")))
        stored << url.value_or(QStringLiteral("<null>"));
    QCOMPARE(stored, mainUrls);
}

void TestAddDialogs::refusedNameThenGoodName()
{
    sampleCatalogue();
    start();
    click(QStringLiteral("ShopA"));
    open(Dialog::Affiliate);
    type(Dialog::Affiliate, QStringLiteral("ShopA"));
    ok(Dialog::Affiliate);
    QCOMPARE(m_window->messages(), QStringList{AffiliateRefusal});
    QVERIFY(m_window->addAffiliateDialog()->isVisible());

    // The refused name is still in the box; without selecting it first, the new text would join it
    // instead of replacing it.
    QTest::keySequence(m_window->addAffiliateDialog()->nameEdit, QKeySequence::SelectAll);
    type(Dialog::Affiliate, QStringLiteral("ShopB"));
    ok(Dialog::Affiliate);
    // The list was not cleared, so the one old entry shows that the second try brought no further
    // message.
    QCOMPARE(m_window->messages(), QStringList{AffiliateRefusal});
    QCOMPARE(m_window->folder().names(Affilates), (QStringList{"ShopA", "ShopB"}));
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())).last(), QStringLiteral("\tShopB [2] #2 *"));
    QVERIFY(!m_window->addAffiliateDialog()->isVisible());
    QCOMPARE(visiblePane(*m_window->mainWindow()), QStringLiteral("Panel3 ShopB"));
}

void TestAddDialogs::enterPressesOkEscCloses_data()
{
    QTest::addColumn<Dialog>("d");
    // An int column, so that no metatype is needed for the key; it is turned back into a Qt::Key
    // where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("added"); // the new node, ShopA selected
    const QString affiliate = QStringLiteral("\tNew [2] #2 *");
    const QString program = QStringLiteral("\t\tNew [3] #2 *");
    QTest::newRow("affiliate, Return") << Dialog::Affiliate << int(Qt::Key_Return) << affiliate;
    QTest::newRow("affiliate, Enter") << Dialog::Affiliate << int(Qt::Key_Enter) << affiliate;
    QTest::newRow("program, Return") << Dialog::Program << int(Qt::Key_Return) << program;
    QTest::newRow("program, Enter") << Dialog::Program << int(Qt::Key_Enter) << program;
}

// Ok is the default button: Enter in the name box presses it. Esc closes
// the dialog as its close box does, the name box emptied.
void TestAddDialogs::enterPressesOkEscCloses()
{
    QFETCH(Dialog, d);
    QFETCH(int, key);
    QFETCH(QString, added);
    sampleCatalogue();
    start();
    click(QStringLiteral("ShopA"));

    open(d);
    QVERIFY(QTest::qWaitForWindowActive(dialog(d)));
    QTest::keyClicks(dialog(d)->nameEdit, QStringLiteral("Half typed"));
    QTest::keyClick(dialog(d)->nameEdit, Qt::Key_Escape);
    QVERIFY(!dialog(d)->isVisible());
    QVERIFY(dialog(d)->nameEdit->text().isEmpty());
    // Escape gives up the typed text without adding: the tree is as before, with ShopA still
    // selected for the second half of the test.
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())), SampleNodes);
    QCOMPARE(control<QLabel>(*m_window->mainWindow(), "Label9")->text(),
             AffiliateDone); // no command ran

    open(d);
    QVERIFY(QTest::qWaitForWindowActive(dialog(d)));
    QVERIFY(dialog(d)->nameEdit->text().isEmpty());
    QTest::keyClicks(dialog(d)->nameEdit, QStringLiteral("New"));
    // Qt tells the two keys apart: Key_Return is the one on the main block, Key_Enter the one on
    // the number pad, whose events carry the keypad modifier.
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(dialog(d)->nameEdit, Qt::Key(key), keypad);

    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!dialog(d)->isVisible());
    QVERIFY(dialog(d)->nameEdit->text().isEmpty());
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())).last(), added);
    QCOMPARE(m_window->folder().names(d == Dialog::Affiliate ? Affilates : Program).last(),
             QStringLiteral("New"));
}

void TestAddDialogs::theNameBoxHasTheFocus_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::newRow("affiliate") << Dialog::Affiliate;
    QTest::newRow("program") << Dialog::Program;
}

// Each time the dialog shows, and after each refusal, the focus is in the
// name box, never on Ok, where a space would press it; the dialog stays in
// front.
void TestAddDialogs::theNameBoxHasTheFocus()
{
    QFETCH(Dialog, d);
    sampleCatalogue();
    start();
    click(QStringLiteral("ShopA"));
    AddDialog *w = dialog(d);
    const QString refusal = d == Dialog::Affiliate ? AffiliateRefusal : ProgramRefusal;
    // A name that the dialog's own table already holds, since a program's name is free for an
    // affiliate and the other way round.
    const QString taken =
        d == Dialog::Affiliate ? QStringLiteral("ShopA") : QStringLiteral("PlanB");

    open(d);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);

    // Refused twice, by a click on Ok and by Enter.
    QTest::keyClicks(w->nameEdit, taken);
    ok(d);
    QTest::keyClick(w->nameEdit, Qt::Key_Return);
    QCOMPARE(m_window->messages(), (QStringList{refusal, refusal}));
    QVERIFY(w->isVisible());
    // The cast gives both sides the same type, as QCOMPARE's template needs.
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);
    QCOMPARE(w->nameEdit->text(), taken);

    // Closed with the focus on Ok, then shown again.
    QTest::keyClick(w->nameEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->okButton);
    QVERIFY(w->windowHandle()->close()); // the close box
    // Puts the main window in front, so that the reopened dialog has to become active and place
    // the focus by itself.
    m_window->mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->mainWindow()));
    open(d);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);
    // Sent to whichever widget has the focus. In the name box it types a blank; on Ok it would
    // press the button and bring a third message, which the count below would show.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w->nameEdit->text(), QStringLiteral(" "));
    QCOMPARE(m_window->messages().size(), 2);

    // Chosen again while open, the focus on Ok.
    QTest::keyClick(w->nameEdit, Qt::Key_Tab);
    m_window->mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->mainWindow()));
    // Triggered without open(), whose wait for exposure would prove nothing on a dialog that is
    // already showing. The activation is waited for instead.
    item(d)->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);
    // The blank is still there: choosing the item again shows the open dialog as it is, while
    // closing it would have emptied the box.
    QCOMPARE(w->nameEdit->text(), QStringLiteral(" "));
}

void TestAddDialogs::typingGoesOnInTheNewEntry_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box"); // the first that takes typing
    QTest::newRow("affiliate") << Dialog::Affiliate << "ShopD"
                               << "DBEdit2";
    QTest::newRow("program") << Dialog::Program << "PlanD"
                             << "DBMemo2";
}

// All from the keyboard: the popup menu, the name, Enter; what is typed next
// goes into the new entry's details, not into the tree.
void TestAddDialogs::typingGoesOnInTheNewEntry()
{
    QFETCH(Dialog, d);
    QFETCH(QString, name);
    QFETCH(QString, box);
    sampleCatalogue();
    start();
    MainWindow &window = *m_window->mainWindow();
    click(QStringLiteral("ShopA"));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(treeOf(window), Qt::Key_Menu);
    QTRY_VERIFY(control<QMenu>(window, "PopupMenu1")->isVisible());
    // Highlights the item, and the Return that follows chooses it, as the arrow keys and Return
    // would.
    control<QMenu>(window, "PopupMenu1")->setActiveAction(item(d));
    QTest::keyClick(control<QMenu>(window, "PopupMenu1"), Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(dialog(d)));
    // The keys go to whatever has the focus instead of to a named widget, so a dialog that opens
    // with the focus elsewhere fails the test.
    QTest::keyClicks(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Waited for, since the focus moves only once the dialog has closed and the main window is
    // active again.
    QTRY_COMPARE(QApplication::focusWidget(), window.findChild<QWidget *>(box));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sb"));
    // Still the new entry: neither of the two letters reached the tree and moved its selection.
    QCOMPARE(treeOf(window)->selected()->caption(), name);
    const auto *typedInto = window.findChild<QWidget *>(box);
    // One of the boxes is a line edit and the other a memo, and they keep their text under
    // different property names. Going by the property spares the test a cast to the memo's type.
    QCOMPARE(typedInto->property(qobject_cast<const QLineEdit *>(typedInto) ? "text" : "plainText")
                 .toString(),
             QStringLiteral("sb"));
}

void TestAddDialogs::closeBoxEmptiesTheBoxAndKeepsThePlace()
{
    sampleCatalogue();
    start();
    open(Dialog::Program);
    type(Dialog::Program, QStringLiteral("Half typed"));
    const QPoint leftAt(40, 50);
    // Moved away from the centre where a dialog first opens, so that the position checked at the
    // end cannot come about by centring it again.
    m_window->addProgramDialog()->move(leftAt);

    QVERIFY(m_window->addProgramDialog()->windowHandle()->close()); // the close box
    QVERIFY(!m_window->addProgramDialog()->isVisible());
    QVERIFY(m_window->addProgramDialog()->nameEdit->text().isEmpty());
    // Only the sample's PlanB: closing the dialog adds nothing, whatever was typed.
    QCOMPARE(m_window->folder().rowCount(Program), 1);
    QCOMPARE(m_window->folder().read(TreeFile), SampleTree);

    open(Dialog::Program);
    QVERIFY(m_window->addProgramDialog()->nameEdit->text().isEmpty());
    QCOMPARE(m_window->addProgramDialog()->pos(), leftAt);
    QCOMPARE(m_window->messages(), QStringList());
}

void TestAddDialogs::choosingTheItemAgainKeepsTheText()
{
    start();
    open(Dialog::Affiliate);
    type(Dialog::Affiliate, QStringLiteral("Shop"));
    // With the main window in front, the item has to bring the open dialog forward again and not
    // merely leave it where it is.
    m_window->mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->mainWindow()));

    control<QAction>(*m_window->mainWindow(), "Addaffilate1")->trigger();
    QTRY_COMPARE(QApplication::activeWindow(),
                 static_cast<QWidget *>(m_window->addAffiliateDialog()));
    QVERIFY(m_window->addAffiliateDialog()->isVisible());
    QCOMPARE(m_window->addAffiliateDialog()->nameEdit->text(), QStringLiteral("Shop"));
}

// Both dialogs stay open while the user goes on in the main window; Ok adds
// under the node selected at that moment, not when the dialog opened.
void TestAddDialogs::bothOpenBesideAUsableMainWindow()
{
    sampleCatalogue();
    start();
    // With the root selected, a program would be refused. That PlanC goes in below shows that the
    // parent is looked up when Ok is clicked.
    click(QStringLiteral("My Affilates"));
    open(Dialog::Program);
    open(Dialog::Affiliate);
    QVERIFY(m_window->addAffiliateDialog()->isVisible() &&
            m_window->addProgramDialog()->isVisible());
    // A modal dialog would block the main window, and the click on ShopA below could not get
    // through.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    click(QStringLiteral("ShopA"));
    QCOMPARE(visiblePane(*m_window->mainWindow()), QStringLiteral("Panel3 ShopA"));
    type(Dialog::Program, QStringLiteral("PlanC"));
    type(Dialog::Affiliate, QStringLiteral("ShopB"));

    ok(Dialog::Program);
    QVERIFY(!m_window->addProgramDialog()->isVisible());
    QVERIFY(m_window->addAffiliateDialog()->isVisible());
    QCOMPARE(m_window->addAffiliateDialog()->nameEdit->text(), QStringLiteral("ShopB"));
    // PlanC is the selected node by now, but ShopB still goes under the root, at the end of the
    // tree.
    ok(Dialog::Affiliate);

    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(dumpTree(*treeOf(*m_window->mainWindow())),
             (QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1",
                          "\t\tPlanC [3] #2", "\tShopB [2] #2 *"}));
    QCOMPARE(m_window->folder().read(TreeFile),
             QByteArray("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n\t\tPlanC\r\n\tShopB\r\n"));
    // The two 2s are separate numbers: PlanC is the second program and ShopB the second affiliate.
    QCOMPARE(m_window->folder().read(RecordNumberFile), QByteArray("-1\r\n1\r\n1\r\n2\r\n2\r\n"));
    // The affiliate's text, since its Ok ran last and replaced what the program's had left.
    QCOMPARE(control<QLabel>(*m_window->mainWindow(), "Label9")->text(), AffiliateDone);
}

// Supplies a main() that creates the QApplication the widgets need and runs the private slots. The
// class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the end.
QTEST_MAIN(TestAddDialogs)
#include "tst_adddialogs.moc"
