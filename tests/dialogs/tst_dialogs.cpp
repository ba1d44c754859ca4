// The add dialogs over a catalogue and no main window: Ok gives the add
// command, and the placeholder pane hears of it through the dialog's signals.
#include "catalogue/Catalogue.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/MessageRecorder.h"
#include "tree/TreeError.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Drives either add dialog as a user would: choose an entry, type a name, click Ok. The fixture
// supplies a catalogue with the one affiliate ShopA, the recorder collects the messages shown, and
// makeDialog turns the placeholder signals into a list of strings in the order they arrive. A test
// starts the catalogue and chooses ShopA before it makes the dialog, then compares messages,
// signals, tree nodes and the state of the dialog.
enum class Dialog { Affiliate, Program };

// "shown " is the prefix that makeDialog puts before the caption, not a part of the caption.
const QString PleaseWait = QStringLiteral("shown Please wait, adding data");

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(Dialog)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ok_data();
    void ok();
    void readOnlyRefusesBeforeThePlaceholder_data();
    void readOnlyRefusesBeforeThePlaceholder();

private:
    // The dialog over the catalogue, its placeholder signals recorded as
    // "shown <caption>" and "caption <caption>".
    AddDialog &makeDialog(Dialog d);
    void pressOk(const QString &name);

    std::unique_ptr<CatalogueFixture> m_fixture;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<AddDialog> m_dialog;
    // Both signals go into one list, so a comparison checks their order as well as their captions.
    QStringList m_placeholder;
};

void TestDialogs::init()
{
    m_fixture = std::make_unique<CatalogueFixture>();
    m_messages = std::make_unique<MessageRecorder>();
    // Prepares the folder without starting the catalogue, because the read-only test has to spoil
    // settings.dat first. The root has number -1, and ShopA's 1 points to the row added below.
    m_fixture->folder().write(QStringLiteral("myitems.dat"), "My Affilates\r\n\tShopA\r\n");
    m_fixture->folder().write(QStringLiteral("settings.dat"), "-1\r\n1\r\n");
    m_fixture->folder().addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA")});
}

void TestDialogs::cleanup()
{
    // The dialog goes first: it was built over the catalogue that the fixture owns and must not
    // outlive it.
    m_dialog.reset();
    m_messages.reset();
    m_fixture.reset();
    // QTest runs every row on the same test object, so entries left here would show up in the next
    // row's list.
    m_placeholder.clear();
}

AddDialog &TestDialogs::makeDialog(Dialog d)
{
    Catalogue &catalogue = m_fixture->catalogue();
    if (d == Dialog::Affiliate)
        m_dialog = std::make_unique<AddAffiliateDialog>(catalogue);
    else
        m_dialog = std::make_unique<AddProgramDialog>(catalogue);
    // Connected before the dialog is shown, so that no signal of the Ok click is missed.
    connect(m_dialog.get(), &AddDialog::placeholderShown, this, [this](const QString &caption) {
        m_placeholder << QStringLiteral("shown ") + caption;
    });
    connect(
        m_dialog.get(), &AddDialog::placeholderCaptionSet, this,
        [this](const QString &caption) { m_placeholder << QStringLiteral("caption ") + caption; });
    return *m_dialog;
}

void TestDialogs::pressOk(const QString &name)
{
    // Shown modeless so that the call returns and the test can type and click; a modal loop would
    // hold it here.
    m_dialog->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->nameEdit->setText(name);
    QTest::mouseClick(m_dialog->okButton, Qt::LeftButton);
}

void TestDialogs::ok_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("placeholder");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<bool>("stillOpen");

    // The closing caption depends on the kind of dialog, not on the outcome: added and refused
    // rows expect the same one.
    const QString affiliateDone = QStringLiteral("caption Nothing selected or affilate not found");
    const QString programDone = QStringLiteral("caption Nothing selected or program not found");
    // In the expected nodes, # precedes the record number and the star marks the chosen entry,
    // which moves to the new entry after a successful add.
    QTest::newRow("affiliate added")
        << Dialog::Affiliate << "ShopB" << QStringList() << QStringList{PleaseWait, affiliateDone}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\tShopB [2] #2 *"} << false;
    // PlanB gets number 1 although ShopA has it too, as programs are numbered in their own table.
    QTest::newRow("program added")
        << Dialog::Program << "PlanB" << QStringList() << QStringList{PleaseWait, programDone}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #1 *"} << false;
    // Refused because ShopA exists already. The placeholder has been shown by then, so it still
    // needs its closing caption.
    QTest::newRow("affiliate refused")
        << Dialog::Affiliate << "ShopA"
        << QStringList{"Error|You didn't enter a affilate name or affilate already exists"}
        << QStringList{PleaseWait, affiliateDone}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1 *"} << true;
    // The empty name brings the same refusal as a duplicate: one message, an unchanged tree and a
    // dialog that stays open.
    QTest::newRow("program refused")
        << Dialog::Program << ""
        << QStringList{"Error|You didn't enter a program name or program "
                       "already exists"}
        << QStringList{PleaseWait, programDone}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1 *"} << true;
}

void TestDialogs::ok()
{
    QFETCH(Dialog, d);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, placeholder);
    QFETCH(QStringList, nodes);
    QFETCH(bool, stillOpen);
    m_fixture->start();
    // The chosen affiliate is the one that PlanB is added under.
    m_fixture->choose(QStringLiteral("ShopA"));
    makeDialog(d);

    pressOk(name);

    QCOMPARE(m_messages->messages, messages);
    QCOMPARE(m_placeholder, placeholder);
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    QCOMPARE(m_dialog->isVisible(), stillOpen);
    // A successful add clears the name box for the next use; a refusal leaves the typed name to be
    // corrected.
    QCOMPARE(m_dialog->nameEdit->text(), stillOpen ? name : QString());
}

void TestDialogs::readOnlyRefusesBeforeThePlaceholder_data()
{
    QTest::addColumn<Dialog>("d");
    QTest::newRow("affiliate") << Dialog::Affiliate;
    QTest::newRow("program") << Dialog::Program;
}

void TestDialogs::readOnlyRefusesBeforeThePlaceholder()
{
    QFETCH(Dialog, d);
    // "x" is not a record number, so start() throws. The tree can still be used to choose ShopA,
    // but the catalogue takes no changes.
    m_fixture->folder().write(QStringLiteral("settings.dat"), "x\r\n");
    QVERIFY_THROWS_EXCEPTION(TreeError, m_fixture->open().start());
    m_fixture->choose(QStringLiteral("ShopA"));
    makeDialog(d);

    pressOk(QStringLiteral("New"));

    QCOMPARE(m_messages->messages, QStringList{"Orvanta|" + ReadOnlyMessage});
    // The empty list is the point of the test: the refusal comes before the "please wait" signal,
    // so no pane is left waiting for a closing caption.
    QCOMPARE(m_placeholder, QStringList());
    QVERIFY(m_dialog->isVisible());
    // Both tables are checked whichever dialog ran: still one affiliate and no program.
    QCOMPARE(m_fixture->folder().names(QStringLiteral("affilates")), QStringList{"ShopA"});
    QCOMPARE(m_fixture->folder().rowCount(QStringLiteral("program")), 0);
}

// The dialogs are widgets that are really shown, so a full application object is needed here.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
