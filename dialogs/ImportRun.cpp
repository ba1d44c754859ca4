#include "dialogs/ImportRun.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ImportFile.h"
#include "catalogue/ImportSummary.h"
#include "dialogs/ImportDialog.h"
#include "exchange/ExchangeError.h"
#include "widgets/FileChoice.h"
#include "widgets/Messages.h"

#include <QProgressDialog>

#include <optional>

namespace {

// The progress dialog is given the rows done every so many: often enough for
// a bar that moves and a window that repaints, seldom enough to cost the
// import nothing.
constexpr int RowsPerStep = 200;

std::optional<ImportFile> readFile(const QString &path)
{
    try {
        ImportFile file = ImportFile::read(path);
        // A header without rows is said now, before a dialog that shows
        // nothing.
        file.rows();
        return file;
    } catch (const ExchangeError &error) {
        showError(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

void importFile(Catalogue &catalogue, QWidget *parent, std::chrono::milliseconds showProgressAfter)
{
    catalogue.requireWritable();
    const QString path = chooseFile(FileChoiceKind::FileToOpen, parent, QStringLiteral("Import"),
                                    QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    std::optional<ImportFile> file = readFile(path);
    if (!file)
        return;
    ImportDialog dialog(*file, catalogue, parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.plan())
        return;
    const ImportPlan &plan = *dialog.plan();

    const ImportPlan::Counts &counts = plan.counts();
    QProgressDialog progress(QStringLiteral("Importing..."), QStringLiteral("Cancel"), 0,
                             counts.affiliatesAdded + counts.programsAdded, parent);
    progress.setObjectName(QStringLiteral("importProgress"));
    // Window-modal: setValue() then handles the events itself, so the window
    // repaints and Cancel is pressed while the rows go in, and nothing else
    // of the window takes a click meanwhile.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(static_cast<int>(showProgressAfter.count()));
    progress.setAutoReset(false);
    const Catalogue::Importing outcome = catalogue.import(plan, [&progress](int done) {
        if (done % RowsPerStep == 0)
            progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();

    showInformation(ImportSummary::outcome(outcome, plan),
                    outcome == Catalogue::Importing::Cancelled ? QString()
                                                               : ImportSummary::skippedLines(plan));
}
