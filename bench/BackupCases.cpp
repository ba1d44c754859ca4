/*
 * Times the program's own backup of the catalogue against a bare copy of the same three files,
 * both into one temporary folder. One lambda empties that folder for both sides, and the backup's
 * tree file is compared with the bytes the generator made. A failed step throws BenchError, so no
 * figure is added after a wrong result.
 */
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"

#include "catalogue/CatalogueBackup.h"
#include "catalogue/Paths.h"
#include "tree/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void runBackupCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    QTemporaryDir target;
    check(target.isValid(), QStringLiteral("cannot make a folder for the backups"));
    const auto emptyTarget = [&] {
        // removeRecursively deletes the folder itself too, so it is made again. It has to be empty
        // because QFile::copy fails when the target file exists.
        check(QDir(target.path()).removeRecursively() && QDir().mkpath(target.path()),
              QStringLiteral("cannot empty the backups' folder"));
    };
    QString made;
    const Timed ours{emptyTarget, [&] { made = backUpCatalogue(folder, target.path()); },
                     [&] {
                         QFile tree(made + QLatin1Char('/') + TreeFiles::TreeFile);
                         check(tree.open(QIODevice::ReadOnly) &&
                                   tree.readAll() == catalogue.treeFileBytes(),
                               QStringLiteral("back up: wrong tree file"));
                     }};
    // The three files copied as they are, as a user would with the program
    // closed: no snapshot, no sync.
    const Timed copies{
        emptyTarget,
        [&] {
            for (const QString &name :
                 {DataFileName, TreeFiles::TreeFile, TreeFiles::RecordNumberFile})
                check(QFile::copy(folder + name, target.path() + QLatin1Char('/') + name),
                      QStringLiteral("cannot copy %1").arg(name));
        },
        {}};
    const auto [oursMs, baseline] = medians(size, ours, copies);
    figures.push_back(
        {QStringLiteral("back up the catalogue"), size, oursMs, baseline, QStringLiteral("ms")});
}
