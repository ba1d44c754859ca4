#include "dialogs/ImportCatalogueRun.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueMerge.h"
#include "catalogue/ImportSummary.h"
#include "dialogs/ImportCatalogueDialog.h"
#include "widgets/FileChoice.h"
#include "widgets/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

std::optional<OtherCatalogue> readOther(const QString &folder, std::chrono::milliseconds storeWait)
{
    try {
        return std::optional<OtherCatalogue>(std::in_place, folder, storeWait);
    } catch (const MergeError &error) {
        showError(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QString skippedEntries(const ImportPlan &plan, const OtherCatalogue &other)
{
    QStringList lines;
    for (const SkippedRow &row : plan.skipped())
        lines << QStringLiteral("%1: %2").arg(other.captionAt(row.line), row.reason);
    return lines.join(QLatin1Char('\n'));
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

void importCatalogue(Catalogue &catalogue, QWidget *parent, std::chrono::milliseconds storeWait)
{
    catalogue.requireWritable();
    const QString folder =
        chooseFile(FileChoiceKind::Folder, parent, QStringLiteral("Import catalogue"));
    if (folder.isEmpty())
        return;
    // Its own entries would only clash with themselves.
    if (sameFolder(folder, catalogue.programFolder())) {
        showError(QStringLiteral("\"%1\" is this catalogue's own folder.")
                      .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    const std::optional<OtherCatalogue> other = readOther(folder, storeWait);
    if (!other)
        return;
    ImportCatalogueDialog dialog(folder, *other, catalogue, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ImportPlan &plan = dialog.plan();
    const Catalogue::Importing outcome = catalogue.import(plan);
    showInformation(ImportSummary::outcome(outcome, plan) +
                        ImportCatalogueDialog::passwordsLeftOut(*other),
                    skippedEntries(plan, *other));
}
