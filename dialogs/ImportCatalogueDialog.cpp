/*
 * Previews an import from another catalogue and lets the user choose how taken names are treated.
 * The choice, the plan and the counts move together: the constructor and each change of the choice
 * run showPlan(), which plans the import anew, so Ok always accepts the plan whose counts are on
 * show.
 */
#include "dialogs/ImportCatalogueDialog.h"

#include "catalogue/CatalogueMerge.h"
#include "catalogue/ImportSummary.h"
#include "dialogs/ClashChoice.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString ImportCatalogueDialog::passwordsLeftOut(const OtherCatalogue &other)
{
    const int leftOut = other.passwordsLeftOut();
    if (leftOut == 0)
        return {};
    // Starts with a space because it is appended to the counts; for 2 passwords it begins " 2
    // passwords of that catalogue left out:".
    return QStringLiteral(" %1 of that catalogue left out: %2")
        .arg(leftOut == 1 ? QStringLiteral("1 password")
                          : QStringLiteral("%1 passwords").arg(leftOut),
             other.whereTheKeyWouldBe());
}

ImportCatalogueDialog::ImportCatalogueDialog(const QString &folder, const OtherCatalogue &other,
                                             const Catalogue &catalogue, QWidget *parent)
    : QDialog(parent), m_other(other), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("importCatalogueDialog"));
    setWindowTitle(QStringLiteral("Import catalogue"));
    auto *layout = new QVBoxLayout(this);
    auto *from = new QLabel(
        QStringLiteral("From the catalogue in \"%1\".").arg(QDir::toNativeSeparators(folder)),
        this);
    from->setWordWrap(true);
    layout->addWidget(from);
    m_clash = new ClashChoice(this);
    connect(m_clash, &ClashChoice::changed, this, &ImportCatalogueDialog::showPlan);
    layout->addWidget(m_clash);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("countsLabel"));
    m_counts->setWordWrap(true);
    layout->addWidget(m_counts);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Last, as it uses the clash choice, the counts label and the Ok button made above.
    showPlan();
}

ImportCatalogueDialog::~ImportCatalogueDialog() = default;

void ImportCatalogueDialog::showPlan()
{
    // Planned afresh from all the rows, not adjusted: the new plan is complete before it replaces
    // the old one.
    m_plan = std::make_unique<ImportPlan>(m_other.rows(), m_clash->clash(), m_catalogue);
    m_counts->setText(ImportSummary::counts(*m_plan) + passwordsLeftOut(m_other));
    // With no entries there is nothing to import, so only Cancel is left; another clash choice can
    // enable Ok again.
    m_okButton->setEnabled(!m_plan->entries().empty());
}
