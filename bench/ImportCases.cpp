// The import of a CSV file of logins into the catalogue, from reading the
// file to the tree files saved, against the same rows put in straight.
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"

#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ImportFile.h"
#include "catalogue/ImportPlan.h"
#include "catalogue/Paths.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFiles.h"
#include "tree/TreeFilesAtStartup.h"
#include "widgets/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString Ms = QStringLiteral("ms");
const QString CsvName = QStringLiteral("logins.csv");

void copyFolder(const QString &from, const QString &to)
{
    for (const QString &name : {DataFileName, TreeFiles::TreeFile, TreeFiles::RecordNumberFile}) {
        QFile::remove(to + name);
        check(QFile::copy(from + name, to + name), QStringLiteral("cannot copy %1").arg(name));
    }
}

// A browser's export of as many logins as the catalogue has nodes, none of
// their names in it yet.
QByteArray loginsFile(int rows)
{
    QByteArray bytes("name,url,username,note\r\n");
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "Imported shop " + n + ",https://www.imported-" + n + ".example/,buyer" + n +
                 ",Found in the browser\r\n";
    }
    return bytes;
}

// The catalogue opened as the program opens it, the passwords' key come (so
// that the generated folder's passwords are sealed before any run).
std::unique_ptr<Catalogue> opened(const QString &folder)
{
    auto catalogue = std::make_unique<Catalogue>(folder);
    check(openCatalogue(*catalogue), QStringLiteral("import: start-up found no data file"));
    while (catalogue->affiliates().codecPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return catalogue;
}

// The file's rows split at the commas, without its header.
std::vector<QList<QByteArray>> splitRows(const QString &csv)
{
    QFile file(csv);
    check(file.open(QIODevice::ReadOnly), QStringLiteral("import: cannot read the file"));
    std::vector<QList<QByteArray>> rows;
    for (const QByteArray &line : file.readAll().split('\n').mid(1))
        if (const QList<QByteArray> cells = line.trimmed().split(','); cells.size() == 4)
            rows.push_back(cells);
    return rows;
}

// The rows inserted with one prepared statement in one transaction, their
// nodes added under the root and the tree saved once.
void putInStraight(const std::vector<QList<QByteArray>> &rows, CatalogueModel &nodes,
                   int affiliatesBefore, const QString &folder)
{
    ScopedConnection connection(folder + DataFileName);
    QSqlDatabase db = connection.db();
    check(db.transaction(), QStringLiteral("import: no transaction"));
    QSqlQuery insert(db);
    check(insert.prepare(QStringLiteral("INSERT INTO affilates (name, mainurl, username, "
                                        "notes) VALUES (?, ?, ?, ?)")),
          QStringLiteral("import: insert refused"));
    CatalogueNode *root = nodes.root();
    int recordNumber = affiliatesBefore;
    for (const QList<QByteArray> &cells : rows) {
        for (const QByteArray &cell : cells)
            insert.addBindValue(QString::fromUtf8(cell));
        check(insert.exec(), QStringLiteral("import: insert failed"));
        nodes.setRecordNumber(nodes.addChild(root, QString::fromUtf8(cells[0])), ++recordNumber);
    }
    check(db.commit(), QStringLiteral("import: no commit"));
    TreeFiles::saveTree(nodes, folder);
}

// The nodes of the folder's tree files, as a straight program loads them.
void loadStraight(CatalogueModel &nodes, const QString &folder)
{
    nodes.clear();
    nodes.addChild(nullptr, RootCaption);
    TreeFiles::applyAtStartup(nodes, TreeFiles::readAtStartup(folder));
}

} // namespace

void runImportCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    const int affiliatesBefore = static_cast<int>(catalogue.affiliateNames().size());
    QStringList messages;
    setMessageHook([&](MessageKind, const QString &, const QString &text) { messages << text; });

    QTemporaryDir dir;
    check(dir.isValid(), QStringLiteral("import: cannot make folders"));
    const QString base = dir.path() + QStringLiteral("/base/");
    const QString work = dir.path() + QStringLiteral("/work/");
    check(QDir().mkpath(base) && QDir().mkpath(work),
          QStringLiteral("import: cannot make folders"));
    copyFolder(folder, base);
    opened(base).reset();
    const QString csv = dir.path() + QLatin1Char('/') + CsvName;
    {
        QFile file(csv);
        check(file.open(QIODevice::WriteOnly) && file.write(loginsFile(size)) > 0,
              QStringLiteral("import: cannot write the file"));
    }

    // Read and planned, as the import dialog shows the file: against its
    // lines split at the commas.
    {
        const std::unique_ptr<Catalogue> target = opened(base);
        std::unique_ptr<ImportPlan> plan;
        const Timed ours{
            {},
            [&] {
                ImportFile file = ImportFile::read(csv);
                plan = std::make_unique<ImportPlan>(file.rows(), NameClash::Skip, *target);
            },
            [&] {
                check(plan->counts().affiliatesAdded == size, QStringLiteral("import: wrong plan"));
                plan.reset();
            }};
        std::vector<QList<QByteArray>> cells;
        const Timed split{{},
                          [&] {
                              QFile file(csv);
                              check(file.open(QIODevice::ReadOnly),
                                    QStringLiteral("import: cannot read the file"));
                              for (const QByteArray &line : file.readAll().split('\n'))
                                  cells.push_back(line.trimmed().split(','));
                          },
                          [&] {
                              check(cells.size() == std::size_t(size) + 2,
                                    QStringLiteral("import: wrong lines"));
                              cells.clear();
                          }};
        const auto [oursMs, baseline] = medians(size, ours, split);
        figures.push_back(
            {QStringLiteral("import: file read and planned"), size, oursMs, baseline, Ms});
    }

    // The rows added, the part the progress dialog shows: against the same
    // rows put in with one prepared statement in one transaction, their nodes
    // added and the tree saved once. Then the whole path, from the file to
    // the saved tree, against the same rows read, split and put in so.
    std::unique_ptr<Catalogue> target;
    std::unique_ptr<ImportPlan> plan;
    const auto openWork = [&] {
        plan.reset();
        target.reset();
        copyFolder(base, work);
        target = opened(work);
    };
    const auto readAndPlan = [&] {
        ImportFile file = ImportFile::read(csv);
        plan = std::make_unique<ImportPlan>(file.rows(), NameClash::Skip, *target);
    };
    const auto importPlan = [&] {
        check(target->import(*plan) == Catalogue::Importing::Imported,
              QStringLiteral("import: nothing imported"));
    };
    const auto checkImported = [&] {
        check(
            messages.isEmpty() && target->affiliates().rowCount() == affiliatesBefore + size &&
                target->nodes().count() == 2 * size,
            QStringLiteral("import: wrong rows or nodes %1").arg(messages.join(QLatin1Char('|'))));
        plan.reset();
        target.reset();
    };

    CatalogueModel nodes;
    std::vector<QList<QByteArray>> rows;
    const auto checkStraight = [&] {
        check(nodes.count() == 2 * size, QStringLiteral("import: wrong straight nodes"));
    };
    {
        const Timed ours{[&] {
                             openWork();
                             readAndPlan();
                         },
                         importPlan, checkImported};
        const Timed straight{[&] {
                                 copyFolder(base, work);
                                 loadStraight(nodes, work);
                                 rows = splitRows(csv);
                             },
                             [&] { putInStraight(rows, nodes, affiliatesBefore, work); },
                             checkStraight};
        const auto [oursMs, baseline] = medians(size, ours, straight);
        figures.push_back({QStringLiteral("import: rows added"), size, oursMs, baseline, Ms});
    }
    {
        const Timed ours{openWork,
                         [&] {
                             readAndPlan();
                             importPlan();
                         },
                         checkImported};
        const Timed straight{[&] {
                                 copyFolder(base, work);
                                 loadStraight(nodes, work);
                             },
                             [&] { putInStraight(splitRows(csv), nodes, affiliatesBefore, work); },
                             checkStraight};
        const auto [oursMs, baseline] = medians(size, ours, straight);
        figures.push_back(
            {QStringLiteral("import: file to saved tree"), size, oursMs, baseline, Ms});
    }
    setMessageHook({});
}
