/*
 * Builds a catalogue of a given size in memory, then writes it out as a program folder. The
 * constructor settles the names, nodes and bytes of both tree files in one pass;
 * writeProgramFolder only reads them, inserting the rows in the order the names were made. That
 * shared order makes a node's record number agree with its row. Any failure while writing throws
 * BenchError through check.
 */
#include "bench/GeneratedCatalogue.h"

#include "bench/BenchError.h"
#include "store/DataFile.h"
#include "store/ScopedConnection.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString RootCaption = QStringLiteral("My Affilates");

QString number(int n)
{
    // At least seven digits, so 42 gives 0000042 and affiliate names sort as text in the order of
    // their numbers up to 9999999.
    return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
          QStringLiteral("cannot write %1").arg(path));
}

void exec(QSqlQuery &query)
{
    check(query.exec(), QStringLiteral("generator: %1").arg(query.lastError().text()));
}

} // namespace

// Inside the inner loop left still counts the current affiliate, so the programs stop at 1. With
// 14 nodes, the root and affiliate 1 with ten programs leave 2: affiliate 2 and its one program.
GeneratedCatalogue::GeneratedCatalogue(int nodeCount)
{
    m_nodes.reserve(static_cast<size_t>(nodeCount));
    add(0, RootCaption, -1);
    int left = nodeCount - 1;
    for (int a = 1; left > 0; ++a, --left) {
        m_affiliateNames.push_back(QStringLiteral("Affiliate %1").arg(number(a)));
        // The size after the push is the record number, counted from 1 and apart from the
        // programs' own count. The root has no row and gets -1.
        add(1, m_affiliateNames.back(), static_cast<int>(m_affiliateNames.size()));
        for (int p = 1; p <= ProgramsPerAffiliate && left > 1; ++p, --left) {
            m_programNames.push_back(QStringLiteral("Program %1.%2").arg(number(a)).arg(p));
            add(2, m_programNames.back(), static_cast<int>(m_programNames.size()));
        }
    }
}

// The node list and both files grow together, so node i is line i of each. A level becomes that
// many tabs before the caption, none for the root.
void GeneratedCatalogue::add(int level, const QString &caption, int recordNumber)
{
    m_nodes.push_back({level, caption, recordNumber});
    m_treeFile += QByteArray(level, '\t') + caption.toUtf8() + "\r\n";
    m_recordNumberFile += QByteArray::number(recordNumber) + "\r\n";
}

void GeneratedCatalogue::writeProgramFolder(const QString &folder) const
{
    const QString dataFile = folder + QStringLiteral("affilates.dat");
    QFile schema(QStringLiteral(ORVANTA_SCHEMA_PATH));
    check(schema.open(QIODevice::ReadOnly), QStringLiteral("cannot read the schema"));
    createDataFile(dataFile, QString::fromUtf8(schema.readAll()));
    {
        // The block ends the queries and the database handle before the connection they use, and
        // all of them before the tree files are written.
        ScopedConnection connection(dataFile);
        QSqlDatabase db = connection.db();
        check(db.transaction(), QStringLiteral("generator: no transaction"));
        QSqlQuery affiliate(db);
        check(affiliate.prepare(QStringLiteral(
                  "INSERT INTO affilates (name, mainurl, membersurl, username, password, notes) "
                  "VALUES (?, ?, ?, ?, ?, ?)")),
              QStringLiteral("generator: insert refused"));
        for (size_t i = 0; i < m_affiliateNames.size(); ++i) {
            const QString site = QStringLiteral("https://www.affiliate-%1.example/").arg(i + 1);
            affiliate.addBindValue(m_affiliateNames[i]);
            affiliate.addBindValue(site);
            affiliate.addBindValue(site + QStringLiteral("members/login"));
            affiliate.addBindValue(QStringLiteral("user%1").arg(i + 1));
            // Plain text: the first start seals every password.
            affiliate.addBindValue(QStringLiteral("secret-%1").arg(i + 1));
            affiliate.addBindValue(
                QStringLiteral("Paid monthly.\r\nContact: partners@example.com"));
            exec(affiliate);
        }
        QSqlQuery program(db);
        check(program.prepare(QStringLiteral("INSERT INTO program (name, codes) VALUES (?, ?)")),
              QStringLiteral("generator: insert refused"));
        for (size_t i = 0; i < m_programNames.size(); ++i) {
            program.addBindValue(m_programNames[i]);
            // The quotes in the link make the CSV export double them, as the line break in the
            // notes makes it quote that cell.
            program.addBindValue(
                QStringLiteral("<a href=\"https://www.example.com/?ref=%1\">%2</a>")
                    .arg(i + 1)
                    .arg(m_programNames[i]));
            exec(program);
        }
        affiliate.finish();
        program.finish();
        check(db.commit(), QStringLiteral("generator: commit failed"));
    }
    writeFile(folder + QStringLiteral("myitems.dat"), m_treeFile);
    writeFile(folder + QStringLiteral("settings.dat"), m_recordNumberFile);
}
