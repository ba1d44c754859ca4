// Start-up as the user meets it: a fresh process per run, timed from its
// launch to the first painted frame of its window, with its peak memory then.
#include "AffiliatesTable.h"
#include "BenchError.h"
#include "Cases.h"
#include "GeneratedCatalogue.h"
#include "PasswordColumn.h"
#include "Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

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

// One program to launch: its path, arguments and the count its first
// paint must show.
struct Program
{
    QString path;
    QStringList arguments;
    int count;
};

// The folder's passwords' key made and its generated passwords sealed, as the
// first start of the program does once the key has come: after its first
// paint, when the launch that reports it has ended already. Every launch is
// then a later start, which reads the key file.
void sealPasswords(const QString &folder)
{
    Table affilates;
    affilates.setDataFile(folder + QStringLiteral("affilates.dat"));
    affilates.setTableName(AffiliatesTable::Table);
    PasswordColumn passwords(affilates);
    QSignalSpy failed(&passwords, &PasswordColumn::failed);
    passwords.start(folder + QStringLiteral("affilates.dat"));
    check(QTest::qWaitFor([&affilates] { return !affilates.codecPending(); }, 120000),
          QStringLiteral("the passwords' key did not come"));
    check(
        failed.isEmpty() && affilates.whyNoCodec().isEmpty(),
        QStringLiteral("the generated passwords were not sealed: %1").arg(affilates.whyNoCodec()));
}

// The median time and the median peak of a few launches of each program,
// after one untimed launch each that warms the caches. The programs are
// launched in turn, so that all of them meet the machine in the same state.
std::vector<Launch> medianLaunches(int size, const std::vector<Program> &programs)
{
    for (const Program &program : programs)
        launch(program.path, program.arguments, program.count);
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<double>> peaks(programs.size());
    for (int run = 0; run < runsAt(size); ++run) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const Launch one = launch(programs[i].path, programs[i].arguments, programs[i].count);
            times[i].push_back(one.ms);
            peaks[i].push_back(one.peakMb);
        }
    }
    std::vector<Launch> medians;
    for (size_t i = 0; i < programs.size(); ++i)
        medians.push_back({median(times[i]), median(peaks[i])});
    return medians;
}

} // namespace

void runStartupCases(const GeneratedCatalogue &catalogue, const QString &folder, double fillMs,
                     std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    // The program finds its files beside its executable.
    const QString program = folder + QStringLiteral("orvanta_startup");
    if (!QFile::exists(program))
        check(QFile::copy(benchProgram(QStringLiteral("orvanta_startup")), program),
              QStringLiteral("cannot copy the start-up program"));

    sealPasswords(folder);
    const QString bareProgram = benchProgram(QStringLiteral("orvanta_bare"));
    const std::vector<Launch> launches =
        medianLaunches(size, {{program, {}, size},
                              {bareProgram, {}, 0},
                              {bareProgram, {folder + QStringLiteral("myitems.dat")}, size}});
    const Launch &ours = launches[0];
    const Launch &bare = launches[1];
    const Launch &filled = launches[2];
    figures.push_back({QStringLiteral("start-up to the first paint"), size, ours.ms,
                       bare.ms + fillMs, QStringLiteral("ms")});
    figures.push_back({QStringLiteral("peak memory after start-up"), size, ours.peakMb,
                       filled.peakMb, QStringLiteral("MB")});
}
