#include "dialogs/AddDialog.h"

#include "data/icon/ProgramIcon.h"
#include "dialogs/NameRefusals.h"
#include "widgets/FlatLook.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"
#include "widgets/WindowRoles.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

#include <limits>

namespace {

constexpr int BorderWidth = 5;

const QString PleaseWait = QStringLiteral("Please wait, adding data");
const QString NoAffiliateSelected =
    QStringLiteral("Select the affiliate to add the program to first, then click Ok again");

} // namespace

AddDialog::AddDialog(const AddDialogDesign &design, Catalogue &catalogue, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_design(design), m_catalogue(catalogue)
{
    setObjectName(QString::fromLatin1(design.objectName));
    exposeWindowRoles();
    setWindowTitle(design.caption);
    setWindowIcon(programIcon());
    // Closing the main window ends the program, even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(FlatLook::designFont());
    setFixedSize(
        design.clientSize.grownBy(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth)));

    auto *client = new QWidget(this);
    client->setGeometry(QRect(QPoint(BorderWidth, BorderWidth), design.clientSize));

    frame = new QFrame(client);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setGeometry(0, 0, 281, 89);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);

    nameLabel = new QLabel(design.prompt, client);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    // As wide as its caption, also where the font in use draws it wider.
    nameLabel->setGeometry(8, 8, qMax(design.promptWidth, nameLabel->sizeHint().width()), 13);

    nameEdit = new QLineEdit(client);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setGeometry(24, 24, 241, 21);
    nameEdit->setMaxLength(std::numeric_limits<int>::max());
    // The prompt names the box, for a screen reader too.
    nameLabel->setBuddy(nameEdit);

    okButton = new QPushButton(QStringLiteral("Ok"), client);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(200, 56, 75, 25);
    okButton->setDefault(true);

    setTabOrder(nameEdit, okButton);

    // Centred once; later showings leave it where the user put it.
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());

    connect(okButton, &QPushButton::clicked, this, guardedSlot([this] { accept(); }));
}

void AddDialog::showModeless()
{
    show();
    raise();
    activateWindow();
    // Not Ok, where the last showing may have left the focus: the first
    // space typed would press it.
    nameEdit->setFocus(Qt::ActiveWindowFocusReason);
}

void AddDialog::reject()
{
    nameEdit->clear();
    QDialog::reject();
}

void AddDialog::accept()
{
    // Whatever refused the name (a message, or an error on the way), the
    // dialog stays in front with the name to correct.
    const auto backToName = qScopeGuard([this] {
        if (isVisible()) {
            raise();
            activateWindow();
            nameEdit->setFocus(Qt::OtherFocusReason);
        }
    });
    // A run that cannot write refuses before the placeholder shows.
    m_catalogue.requireWritable();
    emit placeholderShown(PleaseWait);

    // Exactly as typed: a name of blanks is not empty.
    const QString name = nameEdit->text();
    switch ((m_catalogue.*m_design.add)(name)) {
    case Catalogue::Addition::Added:
        close();
        emit added();
        break;
    case Catalogue::Addition::EmptyOrTaken:
        showError(m_design.refusal);
        break;
    case Catalogue::Addition::NotCarried:
        showError(NameRefusals::notCarried(name));
        break;
    case Catalogue::Addition::NoAffiliateSelected:
        showError(NoAffiliateSelected);
        break;
    case Catalogue::Addition::KindsNotKept:
        showError(NameRefusals::KindsNotKept);
        break;
    }

    emit placeholderCaptionSet(m_design.doneCaption);
}
