// Times the user-facing paths on generated catalogues against a baseline
// measured in the same run, and prints one line per case and size. Not a
// test: the figures depend on the machine.
//   orvanta_bench [SIZE...]   (nodes; 1000 10000 100000 1000000 by default)
//   orvanta_bench --generate SIZE FOLDER   (only fills FOLDER, for profiling by hand)
//
// Each size runs in a process of its own (orvanta_bench --size SIZE), so that
// no size meets the heap that a larger or smaller one left behind.
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"
#include "bench/Isolation.h"

#include "widgets/FlatLook.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>
#include <vector>

namespace {

void print(const std::vector<Figure> &figures)
{
    // Grouped by case, in the order the cases first came, then by size.
    std::vector<QString> order;
    std::map<QString, std::vector<const Figure *>> byCase;
    for (const Figure &f : figures) {
        if (!byCase.count(f.name))
            order.push_back(f.name);
        byCase[f.name].push_back(&f);
    }
    std::printf("%-36s %9s %13s %13s %7s\n", "case", "nodes", "ours", "baseline", "ratio");
    for (const QString &name : order) {
        for (const Figure *f : byCase[name]) {
            const QByteArray unit = f->unit.toLatin1();
            std::printf("%-36s %9d %10.2f %-2s %10.2f %-2s %7.2f\n", qPrintable(f->name), f->size,
                        f->ours, unit.constData(), f->baseline, unit.constData(),
                        f->ours / f->baseline);
        }
    }
}

// One size, in this process: the figures go to standard output, one per
// line, tab-separated, for the process that runs every size.
int runSize(int size)
{
    std::vector<Figure> figures;
    try {
        check(size >= 3, QStringLiteral("a catalogue needs at least 3 nodes"));
        const GeneratedCatalogue catalogue(size);
        QTemporaryDir folderDir;
        check(folderDir.isValid(), QStringLiteral("cannot make a program folder"));
        const QString folder = folderDir.path() + QLatin1Char('/');
        catalogue.writeProgramFolder(folder);

        runTreeCases(catalogue, folder, figures);
        runBackupCases(catalogue, folder, figures);
        runStartupCases(catalogue, folder, figures);
        runWindowCases(catalogue, folder, figures);
        runExportCases(catalogue, folder, figures);
        runImportCases(catalogue, folder, figures);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvanta_bench: %d nodes: %s\n", size, e.what());
        return 1;
    }
    for (const Figure &f : figures)
        std::printf("%s\t%d\t%.6f\t%.6f\t%s\n", qPrintable(f.name), f.size, f.ours, f.baseline,
                    qPrintable(f.unit));
    return 0;
}

// Runs one size in a fresh process and reads its figures back.
bool runSizeApart(int size, std::vector<Figure> &figures)
{
    std::fprintf(stderr, "%d nodes...\n", size);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--size"), QString::number(size)});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 5)
            figures.push_back({QString::fromUtf8(fields[0]), fields[1].toInt(),
                               fields[2].toDouble(), fields[3].toDouble(),
                               QString::fromUtf8(fields[4])});
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir user;
    // A desktop session's runtime folder is in memory (a tmpfs), and the
    // single-copy claim writes its lock there: so is this one, where the
    // system has such a folder.
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir runtime(QFileInfo(memory).isWritable()
                              ? memory + QStringLiteral("/orvanta-bench-XXXXXX")
                              : user.filePath(QStringLiteral("run-XXXXXX")));
    if (!user.isValid() || !runtime.isValid()) {
        std::fprintf(stderr, "orvanta_bench: cannot make a temporary folder\n");
        return 1;
    }
    isolate(user, runtime.path());
    quietRaise();
    QApplication app(argc, argv);
    FlatLook::applyToApplication();

    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--generate")) {
        try {
            GeneratedCatalogue(args[2].toInt()).writeProgramFolder(args[3] + QLatin1Char('/'));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "orvanta_bench: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    if (args.size() == 3 && args[1] == QLatin1String("--size"))
        return runSize(args[2].toInt());

    std::vector<int> sizes;
    for (const QString &arg : args.mid(1))
        sizes.push_back(arg.toInt());
    if (sizes.empty())
        sizes = {1000, 10000, 100000, 1000000};

    std::vector<Figure> figures;
    for (int size : sizes) {
        if (!runSizeApart(size, figures)) {
            print(figures);
            std::fprintf(stderr, "orvanta_bench: the run at %d nodes failed\n", size);
            return 1;
        }
    }
    std::printf("Median of %d, %d and %d runs below, at and above 100,000 nodes; %d cores.\n",
                runsAt(1000), runsAt(100000), runsAt(1000000), QThread::idealThreadCount());
    print(figures);
    return 0;
}
