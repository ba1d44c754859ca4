// Start-up as the user meets it: a fresh process per run, timed from its
// launch to the first painted frame of its window, with its peak memory then.
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"
#include "store/AffiliatesTable.h"
#include "store/PasswordColumn.h"
#include "store/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Launch
{
    double ms;
    double peakMb;
    double objects; // shared objects loaded at the first paint
};

// Launches of each program at a size: a launch varies more than an in-process
// run, so more of them, and fewer where one takes seconds. A multiple of the
// four programs, so that each takes each place in the rounds as often.
int launchesAt(int size)
{
    return size >= 1000000 ? 12 : 48;
}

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
    // The launch ends at once, leaving its claim of the folder (a lock and a
    // socket in the runtime folder) as a killed program would; a program
    // that ends as users end it takes them with it, and so does this.
    QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const QString &left :
         runtime.entryList({QStringLiteral("orvanta-*")}, QDir::Files | QDir::System))
        runtime.remove(left);
    check(words.size() == 4 && words[0] == "painted" && words[2].toInt() == count,
          QStringLiteral("%1: wrong report").arg(program));
    return {ms, words[1].toDouble() / 1024, words[3].toDouble()};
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

// The medians of launchesAt(size) launches of each program, after one
// untimed launch each that warms the caches. The programs are launched in
// turn, so that all of them meet the machine in the same state, and each
// round begins with the next program: here the first launch of a round ran
// up to 7% faster than the same program launched second.
std::vector<Launch> medianLaunches(int size, const std::vector<Program> &programs)
{
    for (const Program &program : programs)
        launch(program.path, program.arguments, program.count);
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<double>> peaks(programs.size());
    std::vector<std::vector<double>> objects(programs.size());
    for (int run = 0; run < launchesAt(size); ++run) {
        for (size_t place = 0; place < programs.size(); ++place) {
            const size_t i = (size_t(run) + place) % programs.size();
            const Launch one = launch(programs[i].path, programs[i].arguments, programs[i].count);
            times[i].push_back(one.ms);
            peaks[i].push_back(one.peakMb);
            objects[i].push_back(one.objects);
        }
    }
    std::vector<Launch> medians;
    for (size_t i = 0; i < programs.size(); ++i)
        medians.push_back({median(times[i]), median(peaks[i]), median(objects[i])});
    return medians;
}

} // namespace

void runStartupCases(const GeneratedCatalogue &catalogue, const QString &folder,
                     std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    // The program finds its files beside its executable, its plugin too;
    // the copy with the socket linked in needs none.
    const QString program = folder + QStringLiteral("orvanta_startup");
    const QString linked = folder + QStringLiteral("orvanta_startup_linked");
    const QString plugin = QStringLiteral(ORVANTA_HANDOVER_PLUGIN);
    const QString pluginCopy = folder + QFileInfo(plugin).fileName();
    if (!QFile::exists(program))
        check(QFile::copy(benchProgram(QStringLiteral("orvanta_startup")), program) &&
                  QFile::copy(benchProgram(QStringLiteral("orvanta_startup_linked")), linked) &&
                  QFile::copy(plugin, pluginCopy),
              QStringLiteral("cannot copy the start-up program"));

    sealPasswords(folder);
    const QStringList inFolder{folder};
    const std::vector<Launch> launches = medianLaunches(
        size, {{program, {}, size},
               {linked, {}, size},
               {benchProgram(QStringLiteral("orvanta_floor")), inFolder, size},
               {benchProgram(QStringLiteral("orvanta_straightforward")), inFolder, size}});
    const Launch &ours = launches[0];
    const Launch &withSocket = launches[1];
    const Launch &floor = launches[2];
    const Launch &straightforward = launches[3];
    figures.push_back({QStringLiteral("start-up to the first paint"), size, ours.ms, floor.ms,
                       QStringLiteral("ms")});
    figures.push_back({QStringLiteral("start-up, straightforward Qt"), size, ours.ms,
                       straightforward.ms, QStringLiteral("ms")});
    figures.push_back({QStringLiteral("start-up, the socket linked in"), size, ours.ms,
                       withSocket.ms, QStringLiteral("ms")});
    figures.push_back({QStringLiteral("shared objects, the socket linked in"), size, ours.objects,
                       withSocket.objects, QString()});
    figures.push_back({QStringLiteral("peak memory after start-up"), size, ours.peakMb,
                       floor.peakMb, QStringLiteral("MB")});
    figures.push_back({QStringLiteral("shared objects at the first paint"), size, ours.objects,
                       floor.objects, QString()});
}
