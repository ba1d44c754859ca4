/*
 * Puts an ImportPlan's counts and skipped rows into English sentences. outcome() sets its own
 * sentence before the text of counts(), so both report the same figures. The functions only read
 * the plan and keep no state.
 */
#include "catalogue/ImportSummary.h"

#include "catalogue/ImportPlan.h"

#include <QStringList>

namespace ImportSummary {

namespace {

// Only 1 takes the singular: 0 gives "0 rows", 1 gives "1 row".
QString counted(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString counts(const ImportPlan &plan)
{
    const ImportPlan::Counts &counts = plan.counts();
    QString text = QStringLiteral("Added: %1 and %2. Filled in: %3 and %4. Skipped: %5.")
                       .arg(counted(counts.affiliatesAdded, "affiliate", "affiliates"),
                            counted(counts.programsAdded, "program", "programs"),
                            counted(counts.affiliatesFilled, "affiliate", "affiliates"),
                            counted(counts.programsFilled, "program", "programs"),
                            counted(counts.skipped, "row", "rows"));
    if (counts.passwordsLeftOut > 0)
        text += QStringLiteral(" %1 left out: %2.")
                    .arg(counted(counts.passwordsLeftOut, "password", "passwords"),
                         plan.passwordsLocked());
    return text;
}

QString outcome(Catalogue::Importing outcome, const ImportPlan &plan)
{
    // Cancelled breaks out to the last return, which gives no counts because the plan was not
    // carried out.
    switch (outcome) {
    case Catalogue::Importing::Imported:
        return QStringLiteral("Imported. ") + counts(plan);
    case Catalogue::Importing::NothingToImport:
        return QStringLiteral("Nothing was imported. ") + counts(plan);
    case Catalogue::Importing::Cancelled:
        break;
    }
    return QStringLiteral("The import was cancelled: nothing was imported.");
}

QString skippedLines(const ImportPlan &plan)
{
    QStringList lines;
    // The reason is put in last, so a "%1" within a name it quotes is not replaced by the line
    // number.
    for (const SkippedRow &row : plan.skipped())
        lines << QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ImportSummary
