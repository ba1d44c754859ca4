// Start-up as the user meets it: a fresh process per run, timed from its
// launch to the first painted frame of its window, with its peak memory then.
#include "BenchError.h"
#include "Cases.h"
#include "Catalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {

struct Launch
{
    double ms;
    double peakMb;
};

QString benchProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Runs the program until it reports its first paint, which must show count
// nodes (or items).
Launch launch(const QString &program, const QStringList &arguments, int count)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start();
    while (!process.canReadLine())
        check(process.waitForReadyRead(120000), QStringLiteral("%1: no first paint").arg(program));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QList<QByteArray> words = process.readLine().trimmed().split(' ');
    process.waitForFinished();
    check(words.size() == 3 && words[0] == "painted" && words[2].toInt() == count,
          QStringLiteral("%1: wrong report").arg(program));
    return {ms, words[1].toDouble() / 1024};
}

// The median time and the median peak of a few launches, after one untimed
// launch that warms the caches (and, for the program, seals the generated
// passwords as every first start does).
Launch medianLaunch(int size, const QString &program, const QStringList &arguments, int count)
{
    launch(program, arguments, count);
    std::vector<double> times;
    std::vector<double> peaks;
    for (int run = 0; run < runsAt(size); ++run) {
        const Launch one = launch(program, arguments, count);
        times.push_back(one.ms);
        peaks.push_back(one.peakMb);
    }
    return {median(times), median(peaks)};
}

} // namespace

void runStartupCases(const Catalogue &catalogue, const QString &folder, double fillMs,
                     std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    // The program finds its files beside its executable.
    const QString program = folder + QStringLiteral("orvanta_startup");
    if (!QFile::exists(program))
        check(QFile::copy(benchProgram(QStringLiteral("orvanta_startup")), program),
              QStringLiteral("cannot copy the start-up program"));

    const Launch ours = medianLaunch(size, program, {}, size);
    const Launch bare = medianLaunch(size, benchProgram(QStringLiteral("orvanta_bare")), {}, 0);
    const Launch filled = medianLaunch(size, benchProgram(QStringLiteral("orvanta_bare")),
                                       {folder + QStringLiteral("myitems.dat")}, size);
    figures.push_back({QStringLiteral("start-up to the first paint"), size, ours.ms,
                       bare.ms + fillMs, QStringLiteral("ms")});
    figures.push_back({QStringLiteral("peak memory after start-up"), size, ours.peakMb,
                       filled.peakMb, QStringLiteral("MB")});
}
