// Times the user-facing paths on generated catalogues and prints one row per
// case and size. Not a test: the figures depend on the machine.
#include "Catalogue.h"

#include "DataFile.h"
#include "NameLookup.h"
#include "ScopedConnection.h"
#include "TADOTable.h"
#include "TTreeNodes.h"
#include "TreeFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

constexpr int Runs = 5;

// A temporary program folder holding the tree files of one catalogue.
class BenchFolder
{
public:
    BenchFolder()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot make a temporary folder");
    }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// The best of a few runs of op, in milliseconds; prepare runs untimed
// before each.
double bestOf(const std::function<void()> &prepare, const std::function<void()> &op)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        op();
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(best) / 1e6;
}

// Start-up loading: both files into a designed tree.
double readTree(int size)
{
    const Catalogue catalogue(size);
    BenchFolder folder;
    {
        TTreeNodes nodes;
        catalogue.fill(nodes);
        TreeFiles::saveAll(nodes, folder.path());
    }
    std::unique_ptr<TTreeNodes> nodes;
    const double ms = bestOf(
        [&] {
            nodes = std::make_unique<TTreeNodes>();
            nodes->addChild(nullptr, RootCaption);
        },
        [&] { TreeFiles::loadAtStartup(*nodes, folder.path()); });
    check(nodes->count() == catalogue.nodeCount(), "read: wrong node count");
    const TTreeNode *last = nodes->nodeAt(nodes->count() - 1);
    check(last->imageIndex() == (catalogue.nodeCount() > 1 ? NodeKind::Program : NodeKind::None),
          "read: wrong kind");
    return ms;
}

// savesettings: both files from the tree.
double writeTree(int size)
{
    const Catalogue catalogue(size);
    BenchFolder folder;
    TTreeNodes nodes;
    catalogue.fill(nodes);
    const double ms = bestOf([] {}, [&] { TreeFiles::saveAll(nodes, folder.path()); });
    QFile records(folder.path() + TreeFiles::RecordNumberFileName);
    check(records.open(QIODevice::ReadOnly), "write: no record-number file");
    check(TreeFiles::splitLines(records.readAll()).size() == size_t(catalogue.nodeCount()),
          "write: wrong line count");
    return ms;
}

// The table "program" of a fresh data file, open, with this many rows named
// as the catalogue names its programs.
class ProgramTable
{
public:
    explicit ProgramTable(int rows)
    {
        const QString path = m_folder.path() + QStringLiteral("affilates.dat");
        QFile schema(QStringLiteral(ORVANTA_SCHEMA_PATH));
        check(schema.open(QIODevice::ReadOnly), "lookup: cannot read the schema");
        createDataFile(path, QString::fromUtf8(schema.readAll()));
        {
            ScopedConnection connection(path);
            QSqlDatabase db = connection.db();
            check(db.transaction(), "lookup: no transaction");
            QSqlQuery insert(db);
            check(insert.prepare(QStringLiteral("INSERT INTO program (name) VALUES (?)")),
                  "lookup: insert refused");
            for (int i = 0; i < rows; ++i) {
                insert.addBindValue(nameOf(i));
                check(insert.exec(), "lookup: insert failed");
            }
            check(db.commit(), "lookup: commit failed");
        }
        m_table.setDataFile(path);
        m_table.setTableName(QStringLiteral("program"));
        m_table.open();
        check(m_table.RecordCount() == rows, "lookup: wrong row count");
    }

    static QString nameOf(int row)
    {
        return Catalogue::programName(1 + row / Catalogue::ProgramsPerAffiliate,
                                      1 + row % Catalogue::ProgramsPerAffiliate);
    }
    TADOTable &table() { return m_table; }

private:
    BenchFolder m_folder;
    TADOTable m_table;
};

// getrecno of a caption: every row compared either way; found on the last
// row, or not found with the end of the table set.
double lookUp(int size, const QString &name, bool expected)
{
    ProgramTable rows(size);
    TADOTable &table = rows.table();
    bool found = !expected;
    const double ms = bestOf([&] { table.moveTo(1); }, [&] { found = findByName(table, name); });
    check(found == expected && table.recNo() == size && table.eof() == !expected,
          "lookup: wrong outcome");
    return ms;
}

double lookUpLast(int size)
{
    return lookUp(size, ProgramTable::nameOf(size - 1), true);
}

double lookUpAbsent(int size)
{
    return lookUp(size, QStringLiteral("Program absent"), false);
}

struct Case
{
    const char *name;
    double (*run)(int size); // nodes of a catalogue, or rows of a table
};

const Case Cases[] = {
    {"read tree files", readTree},
    {"savesettings", writeTree},
    {"lookup last row", lookUpLast},
    {"lookup absent name", lookUpAbsent},
};

const int Sizes[] = {1000, 10000, 100000};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-20s %10s %12s %12s\n", "case", "size", "ms", "ns/each");
    try {
        for (const Case &c : Cases) {
            for (int size : Sizes) {
                const double ms = c.run(size);
                std::printf("%-20s %10d %12.3f %12.1f\n", c.name, size, ms, ms * 1e6 / size);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvanta_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
