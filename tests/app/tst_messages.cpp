// The two message boxes and the guard that turns a handler's error into the
// application error box.
#include "store/StoreError.h"
#include "tree/TreeError.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Checks the message functions along two paths. Where a test installs a message hook, the hook
// collects what would have been shown and no box opens; where it does not, a real modal box opens
// and blocks the caller. In that second case a zero-delay timer, started before the call, fires
// inside the box's event loop, copies what the box shows into locals and presses a button so the
// call can return. The hook is shared state, so it is cleared after every test.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // The hooks capture the test's locals by reference, so one left installed would write to dead
    // variables, and it would also keep the later tests from getting a real box.
    void cleanup() { setMessageHook({}); }
    void periodRule_data();
    void periodRule();
    void guardShowsTheErrorAndEndsTheHandler();
    void boxes_data();
    void boxes();
    void proceedQuestion_data();
    void proceedQuestion();
    void informationWithDetails();
};

// The rows agree on one rule: a period is added when the last character's code is above that of
// the period itself. Space, quote and closing parenthesis lie below it and end the text as they
// are, while the slash (next after the period), digits and letters get one.
void TestMessages::periodRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Invalid index"
                            << "Invalid index.";
    QTest::newRow("closing quote") << "Invalid level (2) for item \"x\""
                                   << "Invalid level (2) for item \"x\"";
    QTest::newRow("closing parenthesis") << "List index out of bounds (3)"
                                         << "List index out of bounds (3)";
    QTest::newRow("period") << "Disk full."
                            << "Disk full.";
    QTest::newRow("slash, just above the period") << "a/"
                                                  << "a/.";
    QTest::newRow("digit") << "error 5"
                           << "error 5.";
    QTest::newRow("trailing space") << "no space "
                                    << "no space ";
    // The two bytes decode to one character, U+00E9, so the comparison has to work on characters
    // beyond ASCII too.
    QTest::newRow("non-ASCII letter")
        << QString::fromUtf8("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9.");
    // There is no last character to look at, and the text must stay empty rather than become a
    // lone period.
    QTest::newRow("empty") << ""
                           << "";
}

void TestMessages::periodRule()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QStringList seen;
    // Kind, title and text go into one string, so a single list comparison checks all three and
    // the order of the two calls.
    setMessageHook([&](MessageKind kind, const QString &title, const QString &t) {
        seen << QString::number(static_cast<int>(kind)) + QLatin1Char('|') + title +
                    QLatin1Char('|') + t;
    });
    showApplicationError(text);
    // A refusal of the program's own is shown unchanged.
    showError(text);
    const QString application = QString::number(static_cast<int>(MessageKind::ApplicationError));
    const QString error = QString::number(static_cast<int>(MessageKind::Error));
    QCOMPARE(seen, (QStringList{application + QStringLiteral("|Orvanta|") + shown,
                                error + QStringLiteral("|Error|") + text}));
}

void TestMessages::guardShowsTheErrorAndEndsTheHandler()
{
    QStringList seen;
    setMessageHook([&](MessageKind, const QString &title, const QString &text) {
        seen << title + QLatin1Char('|') + text;
    });
    // Stays false because the throw leaves the lambda at once; guarded() stops the exception but
    // must not resume the handler.
    bool ranOn = false;
    guarded([&] {
        throw StoreError(QString::fromUtf8("database is locked: \xc3\xa9t\xc3\xa9"));
        ranOn = true;
    });
    guarded([] { throw TreeError(QStringLiteral("Invalid index")); });
    // A handler that throws nothing must show nothing, which is why the list below has two entries
    // for three calls.
    guarded([] {});
    QVERIFY(!ranOn);
    QCOMPARE(seen, (QStringList{QString::fromUtf8("Orvanta|database is locked: \xc3\xa9t\xc3\xa9."),
                                QStringLiteral("Orvanta|Invalid index.")}));
}

// Only the plain application error row differs between "text" and "shown", by the added period.
// The application row with markup ends in a quote, so nothing is added there.
void TestMessages::boxes_data()
{
    QTest::addColumn<bool>("application");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("error box") << false << "Error"
                               << "You must delete the sub-items first"
                               << "You must delete the sub-items first";
    QTest::newRow("application error box") << true << "Orvanta"
                                           << "Invalid index"
                                           << "Invalid index.";
    // A caption from the tree file that looks like markup is shown as typed.
    QTest::newRow("error box, markup") << false << "Error"
                                       << "<b>ShopA</b> &amp; <i>x"
                                       << "<b>ShopA</b> &amp; <i>x";
    QTest::newRow("application error box, markup") << true << "Orvanta"
                                                   << "Invalid level (2) for item \"<b>X</b>\""
                                                   << "Invalid level (2) for item \"<b>X</b>\"";
}

// The real boxes: modal, error icon, one OK button, the text as plain text
// in the box's label; the test presses OK.
void TestMessages::boxes()
{
    QFETCH(bool, application);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QString seenTitle, seenText, labelText;
    // The starting values of the formats and of the icon differ from the expected ones, so the
    // comparisons cannot pass if the callback never filled them in.
    Qt::TextFormat boxFormat = Qt::AutoText, labelFormat = Qt::AutoText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QList<QAbstractButton *> seenButtons;
    bool modal = false;
    // Has to be queued before the box opens, as the call that opens it does not return until the
    // box is closed. That also keeps the captured locals alive while the callback runs.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        boxFormat = box->textFormat();
        // The label that draws the text: the one that shows it.
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        // A message box has more than one label, the icon's among them, so the right one is picked
        // by its text. Its own format decides whether "<b>" is drawn as typed or as bold.
        for (const QLabel *label : labels) {
            if (label->text() == seenText) {
                labelText = label->text();
                labelFormat = label->textFormat();
            }
        }
        seenIcon = box->icon();
        seenButtons = box->buttons();
        modal = box->isModal();
        // Ends the modal loop, so everything wanted from the box is read before this click.
        box->button(QMessageBox::Ok)->click();
    });
    if (application)
        showApplicationError(text);
    else
        showError(text);

    QCOMPARE(seenTitle, title);
    QCOMPARE(seenText, shown);
    QCOMPARE(boxFormat, Qt::PlainText);
    QCOMPARE(labelText, shown);
    QCOMPARE(labelFormat, Qt::PlainText);
    QCOMPARE(seenIcon, QMessageBox::Critical);
    QCOMPARE(seenButtons.size(), 1);
    QVERIFY(modal);
}

void TestMessages::proceedQuestion_data()
{
    QTest::addColumn<bool>("proceed"); // the named button pressed, else Esc
    QTest::newRow("named button") << true;
    QTest::newRow("Esc") << false;
}

// The real question: a warning with the named button and Cancel, Cancel the
// default; only the named button goes on.
void TestMessages::proceedQuestion()
{
    QFETCH(bool, proceed);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool cancelIsDefault = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        icon = box->icon();
        for (const QAbstractButton *button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        // The order of the buttons follows the platform's style; sorted, the list compares the
        // same everywhere.
        buttons.sort();
        cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
        if (proceed) {
            for (QAbstractButton *button : box->buttons())
                if (button->text() == QLatin1String("Export"))
                    button->click();
        } else {
            // Esc must come out as Cancel, so askToProceed() returns false.
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    QCOMPARE(
        askToProceed(QStringLiteral("Write the passwords in clear?"), QStringLiteral("Export")),
        proceed);
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Export")}));
    QVERIFY(cancelIsDefault);
}

// What a long command did, its details under the box's own button, where
// they can be selected and copied.
void TestMessages::informationWithDetails()
{
    QString text, details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        details = box->detailedText();
        icon = box->icon();
        // The button is asked for by its standard role, because a box with details also carries a
        // button that unfolds them.
        box->button(QMessageBox::Ok)->click();
    });
    showInformation(QStringLiteral("12 added, 1 skipped."), QStringLiteral("Line 4: no name"));
    QCOMPARE(text, QStringLiteral("12 added, 1 skipped."));
    QCOMPARE(details, QStringLiteral("Line 4: no name"));
    QCOMPARE(icon, QMessageBox::Information);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
