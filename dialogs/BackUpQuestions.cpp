/*
 * Runs a backup from two questions to a closing message. The target folder comes first and is the
 * only place to call it off; the key question then decides just whether the key goes along. The
 * work is done by a heap-allocated CatalogueBackup that reports through one of two signals, and
 * each handler frees it.
 */
#include "dialogs/BackUpQuestions.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueBackup.h"
#include "store/Table.h"
#include "widgets/FileChoice.h"
#include "widgets/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QWidget>

namespace {

const QString KeyQuestion = QStringLiteral(
    "Include the passwords' key in the backup?\n\n"
    "Whoever holds the backup and its key can read every password in it: keep such a backup "
    "where only you can reach it. Without the key the backup's passwords stay encrypted and "
    "open only where the key is. Cancel makes the backup without the key.");

// The backup's files, one a line, for the details to copy.
QString filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator each(folder, QDir::Files, QDirIterator::Subdirectories);
    // Names are shown relative to the backup folder, so a file a.dat in its subfolder x is listed
    // as x/a.dat, with the platform's separators.
    while (each.hasNext())
        files << QDir::toNativeSeparators(QDir(folder).relativeFilePath(each.next()));
    // QDirIterator promises no order; sorting keeps the list the same from one look to the next.
    files.sort();
    return QDir::toNativeSeparators(folder) + QLatin1Char('\n') + files.join(QLatin1Char('\n'));
}

} // namespace

void askAndBackUp(Catalogue &catalogue, QWidget *parent)
{
    const QString target =
        chooseFile(FileChoiceKind::Folder, parent, QStringLiteral("Back up the catalogue into"));
    if (target.isEmpty())
        return;
    const CatalogueBackup::Key key = askToProceed(KeyQuestion, QStringLiteral("Include the key"))
                                         ? CatalogueBackup::Key::Included
                                         : CatalogueBackup::Key::Left;
    // Read before the backup starts and captured by value, so the closing message tells what was
    // pending at that moment.
    const bool pending = catalogue.affiliates().hasChanges() || catalogue.programs().hasChanges();
    auto *backup = new CatalogueBackup(parent);
    QObject::connect(backup, &CatalogueBackup::finished, backup,
                     [backup, pending](const QString &folder) {
                         // Deferred, since the object is still emitting the signal that runs this
                         // handler.
                         backup->deleteLater();
                         QString text = QStringLiteral("The catalogue is backed up in \"%1\".")
                                            .arg(QDir::toNativeSeparators(folder));
                         if (pending)
                             text += QStringLiteral(" Changes not saved yet are not in it.");
                         showInformation(text, filesIn(folder));
                     });
    QObject::connect(backup, &CatalogueBackup::failed, backup, [backup](const QString &message) {
        backup->deleteLater();
        showApplicationError(message);
    });
    backup->start(catalogue.programFolder(), target, key);
}
