// The export to CSV, as "Export..." runs it once its questions are answered:
// both tables read and the tree walked, the file written whole.
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"

#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/Paths.h"
#include "exchange/CatalogueCsv.h"
#include "store/ScopedConnection.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString Ms = QStringLiteral("ms");

// A cell as the program's own export writes it, spelled out plainly.
QByteArray csvCell(const QString &value)
{
    // Guarded before quoting, so that the quotes enclose the cell as guarded. A cell a"b becomes
    // "a""b", while one without comma, quote or line break stays bare.
    QString cell = CatalogueCsv::guardedCell(value);
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
        cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n')))
        cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    return cell.toUtf8();
}

// The same bytes from one query: the generated catalogue's rows lie in tree
// order already (ten programs to an affiliate), so the engine puts each
// program after its affiliate, and the lines are written as they come.
void writeFromOneQuery(const QString &dataFile, const QString &path)
{
    const ScopedConnection connection(dataFile);
    QSqlQuery query(connection.db());
    // The rows are read once, front to back, so the driver need not keep those already passed.
    query.setForwardOnly(true);
    // Each affiliate has eleven positions, its own and one for each of ten programs. Affiliate 1
    // is at 0 and its programs at 1 to 10; program 11 gets 1 * 11 + 0 + 1 = 12, just after
    // affiliate 2 at 11. This holds only while the ids of both tables run from 1 without gaps, in
    // the generator's order.
    check(query.exec(QStringLiteral(
              "SELECT kind, affiliate, name, url, login_url, username, notes, codes FROM ("
              "SELECT (id - 1) * 11 AS position, 'affiliate' AS kind, '' AS affiliate, name, "
              "mainurl AS url, membersurl AS login_url, username, notes, '' AS codes "
              "FROM affilates UNION ALL "
              "SELECT ((p.id - 1) / 10) * 11 + (p.id - 1) % 10 + 1, 'program', a.name, p.name, "
              "'', '', '', '', p.codes FROM program AS p JOIN affilates AS a "
              "ON a.id = (p.id - 1) / 10 + 1) ORDER BY position")),
          QStringLiteral("baseline: %1").arg(query.lastError().text()));
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += CatalogueCsv::Header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    while (query.next()) {
        for (int column = 0; column < 8; ++column) {
            // The query selects no password. One comma more before the notes, column 6, leaves
            // that cell empty, so a row has nine cells from eight columns.
            if (column == 6)
                bytes += ','; // the password, left out
            if (column > 0)
                bytes += ',';
            bytes += csvCell(query.value(column).toString());
        }
        bytes += "\r\n";
    }
    // Only commit replaces the file at path, so writing to the same path again works, and a failed
    // write leaves the earlier file.
    QSaveFile file(path);
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit(),
          QStringLiteral("baseline: cannot write %1").arg(path));
}

} // namespace

void runExportCases(const GeneratedCatalogue &generated, const QString &folder,
                    std::vector<Figure> &figures)
{
    Catalogue catalogue(folder);
    check(openCatalogue(catalogue), QStringLiteral("export: no data file"));
    QTemporaryDir out;
    check(out.isValid(), QStringLiteral("export: no output folder"));
    const QString ourPath = out.filePath(QStringLiteral("ours.csv"));
    const QString baselinePath = out.filePath(QStringLiteral("baseline.csv"));
    const QString dataFile = folder + DataFileName;
    writeFromOneQuery(dataFile, baselinePath);
    // Kept in memory, because the timed baseline writes the same file again. Both sides are
    // compared with these bytes.
    const QByteArray expected = readAll(baselinePath);
    // The root node has no line: 12 nodes, which are the root, one affiliate and ten programs,
    // give 11.
    const int lines = generated.nodeCount() - 1;
    // The header ends with a line break, so the first row matches too. Counting line breaks alone
    // would give too many, since the notes hold one as well.
    check(expected.count("\r\naffiliate,") + expected.count("\r\nprogram,") == lines,
          QStringLiteral("export baseline: wrong lines"));

    const Timed ours{
        {},
        [&] {
            const CatalogueExport::Summary summary =
                CatalogueExport::write(catalogue, ourPath, CatalogueExport::Passwords::LeftOut);
            check(summary.affiliates + summary.programs == lines && summary.skipped.isEmpty(),
                  QStringLiteral("export: wrong summary"));
        },
        [&] { check(readAll(ourPath) == expected, QStringLiteral("export: wrong file bytes")); }};
    const Timed baseline{{},
                         [&] { writeFromOneQuery(dataFile, baselinePath); },
                         [&] {
                             check(readAll(baselinePath) == expected,
                                   QStringLiteral("export baseline: wrong file bytes"));
                         }};
    const auto [oursMs, baselineMs] = medians(generated.nodeCount(), ours, baseline);
    figures.push_back({QStringLiteral("export"), generated.nodeCount(), oursMs, baselineMs, Ms});
}
