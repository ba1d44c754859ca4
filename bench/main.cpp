// Times the user-facing paths on generated catalogues and prints one row per
// case and size. Not a test: the figures depend on the machine.
#include "Catalogue.h"

#include "TTreeNodes.h"
#include "TreeFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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
double readTree(const Catalogue &catalogue)
{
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
double writeTree(const Catalogue &catalogue)
{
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

struct Case
{
    const char *name;
    double (*run)(const Catalogue &);
};

const Case Cases[] = {
    {"read tree files", readTree},
    {"savesettings", writeTree},
};

const int Sizes[] = {1000, 10000, 100000};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-20s %10s %12s %12s\n", "case", "nodes", "ms", "ns/node");
    try {
        for (const Case &c : Cases) {
            for (int size : Sizes) {
                const double ms = c.run(Catalogue(size));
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
