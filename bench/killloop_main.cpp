// The kill loop: adds and deletes run in the program's windows in a child
// process, which is killed (SIGKILL) at a random moment, several hundred
// times over one program folder. After each kill it checks what the next
// start finds: the two tree files whole and a matching pair; and once that
// start is done, that no temporary file is left and no row was emptied.
// Prints the figures. Not a test: the moments are random, and how often a
// kill falls in each step depends on the machine.
//   orvanta_killloop [KILLS] [--nodes N] [--within MS] [--seed N]
//   (400 kills, 2,000 nodes, kills within 250 ms of the first command, seed 1)
// The child is this program again (--child FOLDER ROUND): the three windows
// over the folder on the offscreen platform, Ok and the delete buttons
// clicked as the tests click them, one command after another until killed.
#include "AffiliatesTable.h"
#include "BenchError.h"
#include "GeneratedCatalogue.h"
#include "Isolation.h"

#include "AddAffiliateDialog.h"
#include "AddProgramDialog.h"
#include "Catalogue.h"
#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "FlatLook.h"
#include "MainWindow.h"
#include "Messages.h"
#include "Paths.h"
#include "ProgramsTable.h"
#include "ScopedConnection.h"
#include "Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

// ---- The child: the windows, running commands until killed ----

// One line to the parent, out at once: the kill may come right after it.
void tell(const QString &line)
{
    const QByteArray bytes = line.toUtf8().replace('\n', ' ') + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// An affiliate added, a program added under it, the program deleted, then the
// affiliate: each command told as it begins and once it is done.
class Commands
{
public:
    Commands(int round, MainWindow &main, AddDialog &addAffiliate, AddDialog &addProgram)
        : m_round(round), m_main(main), m_addAffiliate(addAffiliate), m_addProgram(addProgram),
          m_tree(*main.tree), m_nodes(m_tree.nodes())
    {
    }

    void cycle(int n)
    {
        const QString affiliate = QStringLiteral("Kill %1.%2").arg(m_round).arg(n);
        const int count = m_nodes.count();
        run("add-affiliate", count + 1, [&] {
            click(m_nodes.nodeAt(0));
            m_addAffiliate.showModeless();
            m_addAffiliate.nameEdit->setText(affiliate);
            QTest::mouseClick(m_addAffiliate.okButton, Qt::LeftButton);
        });
        run("add-program", count + 2, [&] {
            m_addProgram.showModeless();
            m_addProgram.nameEdit->setText(affiliate + QStringLiteral(" plan"));
            QTest::mouseClick(m_addProgram.okButton, Qt::LeftButton);
        });
        run("delete-program", count + 1,
            [this] { QTest::mouseClick(m_main.deleteProgramButton, Qt::LeftButton); });
        run("delete-affiliate", count,
            [this] { QTest::mouseClick(m_main.deleteAffiliateButton, Qt::LeftButton); });
    }

private:
    template <class Command> void run(const char *name, int nodesAfter, Command command)
    {
        tell(QStringLiteral("begin ") + QLatin1String(name));
        command();
        check(m_nodes.count() == nodesAfter,
              QStringLiteral("%1 left %2 nodes").arg(QLatin1String(name)).arg(m_nodes.count()));
        tell(QStringLiteral("end ") + QLatin1String(name));
    }

    void click(CatalogueNode *node)
    {
        const QModelIndex index = m_nodes.indexOf(node);
        m_tree.scrollTo(index);
        QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, m_tree.visualRect(index).center());
    }

    const int m_round;
    MainWindow &m_main;
    AddDialog &m_addAffiliate;
    AddDialog &m_addProgram;
    CatalogueView &m_tree;
    CatalogueModel &m_nodes;
};

int runChild(const QString &folder, int round)
{
    setProgramFolderForTests(folder);
    setMessageHook(
        [](MessageKind, const QString &, const QString &text) { tell("message " + text); });
    MainWindow mainWindow;
    if (mainWindow.startupEnded()) {
        tell(QStringLiteral("ended"));
        return 1;
    }
    AddAffiliateDialog addAffiliateDialog(mainWindow.catalogue());
    AddProgramDialog addProgramDialog(mainWindow.catalogue());
    mainWindow.setAddDialogs(addAffiliateDialog, addProgramDialog);
    mainWindow.show();
    check(QTest::qWaitForWindowExposed(&mainWindow), QStringLiteral("main window not shown"));
    const Catalogue &catalogue = mainWindow.catalogue();
    tell(QStringLiteral("ready %1")
             .arg(catalogue.affiliates().rowCount() + catalogue.programs().rowCount()));

    std::string go;
    std::getline(std::cin, go);
    try {
        Commands commands(round, mainWindow, addAffiliateDialog, addProgramDialog);
        for (int n = 0;; ++n)
            commands.cycle(n);
    } catch (const std::exception &e) {
        tell(QStringLiteral("stuck ") + QString::fromUtf8(e.what()));
    }
    for (;;)
        QThread::sleep(1);
}

// ---- The parent: kills, and checks the folder ----

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordFile = QStringLiteral("settings.dat");

// The temporary files a save makes beside the two files.
int temporaryFiles(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^(myitems|settings)\\.dat\\..+$"));
    int found = 0;
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        found += name.match(entry).hasMatch() ? 1 : 0;
    return found;
}

// What the next start reads from the two tree files.
struct TreePair
{
    qsizetype treeLines = 0;
    bool torn = false;        // a file cut short, or a line no reader takes
    bool mismatched = false;  // not one record-number line for each node
    QSet<QString> affiliates; // the captions one level down
    QSet<QString> programs;   // and further down
};

// A file's lines; every one must end in CR LF.
QByteArrayList linesOf(const QString &path, bool &torn)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        torn = true;
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !bytes.endsWith("\r\n") || bytes.contains('\0'))
        torn = true;
    QByteArrayList lines = bytes.split('\n');
    lines.removeLast();
    for (QByteArray &line : lines) {
        torn = torn || !line.endsWith('\r');
        line.chop(1);
        torn = torn || line.contains('\r');
    }
    return lines;
}

TreePair inspect(const QString &folder)
{
    TreePair pair;
    const QByteArrayList tree = linesOf(folder + TreeFile, pair.torn);
    const QByteArrayList records = linesOf(folder + RecordFile, pair.torn);
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    for (const QByteArray &line : records)
        pair.torn = pair.torn || !number.match(QString::fromLatin1(line)).hasMatch();
    pair.treeLines = tree.size();
    pair.mismatched = tree.size() != records.size();
    qsizetype previous = -1;
    for (const QByteArray &line : tree) {
        qsizetype depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        pair.torn = pair.torn || depth > previous + 1;
        previous = depth;
        const QString caption = QString::fromUtf8(line.mid(depth));
        if (depth == 1)
            pair.affiliates.insert(caption);
        else if (depth > 1)
            pair.programs.insert(caption);
    }
    return pair;
}

// Gives a parted pair one record-number line per node again, as the next
// save would: else every later start would stop at the missing line, and the
// loop would measure nothing more.
void mend(const QString &folder, qsizetype treeLines)
{
    bool torn = false;
    QByteArrayList records = linesOf(folder + RecordFile, torn);
    records.resize(treeLines, QByteArrayLiteral("-1"));
    QFile file(folder + RecordFile);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(records.join("\r\n") + "\r\n") > 0,
          QStringLiteral("cannot mend the record-number file"));
}

QSet<QString> names(const ScopedConnection &connection, const QString &table)
{
    QSqlQuery query(connection.db());
    check(query.exec(QStringLiteral("SELECT name FROM %1").arg(table)),
          QStringLiteral("cannot read the table %1").arg(table));
    QSet<QString> out;
    while (query.next())
        out.insert(query.value(0).toString());
    return out;
}

struct Rows
{
    QSet<QString> affiliates;
    QSet<QString> programs;
    int count() const { return int(affiliates.size() + programs.size()); }
};

Rows rowsOf(const QString &folder)
{
    const ScopedConnection connection(folder + DataFileName);
    return {names(connection, AffiliatesTable::Table), names(connection, ProgramsTable::Table)};
}

int missingFrom(const QSet<QString> &these, const QSet<QString> &others)
{
    return int((these - others).size());
}

struct Figures
{
    int kills = 0;
    std::map<QString, int> insideCommand; // by command
    int betweenCommands = 0;
    int commandsDone = 0;
    qint64 runningMs = 0;
    int parted = 0;
    int torn = 0;
    int temporariesLeft = 0; // by the kills
    int starts = 0;          // after a kill
    int startsLeavingTemporaries = 0;
    int temporariesAtTheEnd = 0;
    int startupErrors = 0;
    int wipes = 0;
    int rowsLost = 0;
    int commandErrors = 0;
    int stuck = 0;
    int rowsWithoutNode = 0;
    int nodesWithoutRow = 0;
};

// The child's lines as they come.
class Child
{
public:
    Child(const QString &folder, int round)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), folder, QString::number(round)});
        check(m_process.waitForStarted(), QStringLiteral("the child did not start"));
    }
    ~Child()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The next line, waiting for it; an empty one when the child is gone.
    QString nextLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten();
    }

    // Kills it and returns what it said until then.
    QStringList kill()
    {
        m_process.kill();
        m_process.waitForFinished();
        QStringList lines;
        while (m_process.canReadLine())
            lines << QString::fromUtf8(m_process.readLine()).trimmed();
        return lines;
    }

private:
    QProcess m_process;
};

// A start of the windows after a kill: what it found and what it left.
void checkStart(Child &child, const QString &folder, int rowsBefore, bool afterKill,
                Figures &figures)
{
    for (;;) {
        const QString line = child.nextLine();
        check(!line.isEmpty() && line != QLatin1String("ended"),
              QStringLiteral("a start ended without its window"));
        if (line.startsWith(QLatin1String("message ")))
            figures.startupErrors += afterKill ? 1 : 0;
        if (!line.startsWith(QLatin1String("ready ")))
            continue;
        if (!afterKill)
            return;
        ++figures.starts;
        figures.startsLeavingTemporaries += temporaryFiles(folder) > 0 ? 1 : 0;
        const int rows = line.mid(6).toInt();
        figures.rowsLost += std::max(0, rowsBefore - rows);
        figures.wipes += rows == 0 && rowsBefore > 0 ? 1 : 0;
        return;
    }
}

void killOnce(Child &child, int withinMs, QRandomGenerator &random, const QString &folder,
              Figures &figures)
{
    const int temporariesBefore = temporaryFiles(folder);
    child.go();
    const int delay = int(random.bounded(withinMs + 1));
    QThread::msleep(ulong(delay));
    const QStringList lines = child.kill();
    ++figures.kills;
    figures.runningMs += delay;

    QString open; // the command begun and not done
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("begin "))) {
            open = line.mid(6);
        } else if (line.startsWith(QLatin1String("end "))) {
            open.clear();
            ++figures.commandsDone;
        } else if (line.startsWith(QLatin1String("message "))) {
            ++figures.commandErrors;
            std::fprintf(stderr, "orvanta_killloop: %s\n", qPrintable(line));
        } else if (line.startsWith(QLatin1String("stuck "))) {
            ++figures.stuck;
            std::fprintf(stderr, "orvanta_killloop: %s\n", qPrintable(line));
        }
    }
    if (open.isEmpty())
        ++figures.betweenCommands;
    else
        ++figures.insideCommand[open];

    const TreePair pair = inspect(folder);
    figures.torn += pair.torn ? 1 : 0;
    if (pair.mismatched) {
        ++figures.parted;
        mend(folder, pair.treeLines);
    }
    figures.temporariesLeft += std::max(0, temporaryFiles(folder) - temporariesBefore);
}

void print(const Figures &f, int nodes, int withinMs, quint32 seed, qint64 elapsedMs)
{
    int inside = 0;
    QStringList byCommand;
    for (const auto &[command, count] : f.insideCommand) {
        inside += count;
        byCommand << QStringLiteral("%1 %2").arg(command).arg(count);
    }
    std::printf("%d kills at random moments within %d ms of adds and deletes, over %d nodes "
                "(seed %u), in %.0f s\n",
                f.kills, withinMs, nodes, seed, double(elapsedMs) / 1000);
    const auto line = [](const char *what, int value, const QString &note = {}) {
        std::printf("  %-40s %6d  %s\n", what, value, qPrintable(note));
    };
    line("kills inside a command", inside, byCommand.join(QStringLiteral(", ")));
    line("kills between commands", f.betweenCommands);
    line("commands done before the kills", f.commandsDone,
         f.commandsDone ? QStringLiteral("about %1 ms each")
                              .arg(double(f.runningMs) / f.commandsDone, 0, 'f', 1)
                        : QString());
    line("tree files parted (line counts differ)", f.parted,
         QStringLiteral("each mended before the next start"));
    line("tree files torn", f.torn);
    line("temporary files the kills left", f.temporariesLeft);
    line("starts after which one was still there", f.startsLeavingTemporaries,
         QStringLiteral("of %1; %2 in the folder at the end")
             .arg(f.starts)
             .arg(f.temporariesAtTheEnd));
    line("starts that showed an error", f.startupErrors);
    line("starts that emptied the tables", f.wipes);
    line("rows gone at a start", f.rowsLost);
    line("rows without a node at the end", f.rowsWithoutNode,
         QStringLiteral("a kill after a new row, before its tree files"));
    line("nodes without a row at the end", f.nodesWithoutRow,
         QStringLiteral("a kill after a row's delete, before its tree files"));
    line("errors shown by commands", f.commandErrors);
    line("runs that went wrong", f.stuck);
}

int runParent(const QStringList &args)
{
    int kills = 400;
    int nodes = 2000;
    int withinMs = 250;
    quint32 seed = 1;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--nodes") && i + 1 < args.size())
            nodes = args[++i].toInt();
        else if (args[i] == QLatin1String("--within") && i + 1 < args.size())
            withinMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
        else
            kills = args[i].toInt();
    }

    QElapsedTimer elapsed;
    elapsed.start();
    QTemporaryDir folderDir;
    check(folderDir.isValid(), QStringLiteral("cannot make a program folder"));
    const QString folder = folderDir.path() + QLatin1Char('/');
    GeneratedCatalogue(nodes).writeProgramFolder(folder);
    QRandomGenerator random(seed);
    Figures figures;

    for (int round = 0; round <= kills; ++round) {
        const int rowsBefore = rowsOf(folder).count();
        Child child(folder, round);
        checkStart(child, folder, rowsBefore, round > 0, figures);
        if (round < kills)
            killOnce(child, withinMs, random, folder, figures);
        if (round % 50 == 49)
            std::fprintf(stderr, "%d kills...\n", round + 1);
    }
    figures.temporariesAtTheEnd = temporaryFiles(folder);
    const TreePair pair = inspect(folder);
    const Rows rows = rowsOf(folder);
    figures.rowsWithoutNode =
        missingFrom(rows.affiliates, pair.affiliates) + missingFrom(rows.programs, pair.programs);
    figures.nodesWithoutRow =
        missingFrom(pair.affiliates, rows.affiliates) + missingFrom(pair.programs, rows.programs);
    print(figures, nodes, withinMs, seed, elapsed.elapsed());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList out;
        for (int i = 1; i < argc; ++i)
            out << QString::fromLocal8Bit(argv[i]);
        return out;
    }();
    try {
        if (args.size() == 3 && args[0] == QLatin1String("--child")) {
            quietRaise();
            QApplication app(argc, argv);
            FlatLook::applyToApplication();
            return runChild(args[1], args[2].toInt());
        }
        QTemporaryDir user;
        check(user.isValid(), QStringLiteral("cannot make a temporary folder"));
        isolate(user);
        QCoreApplication app(argc, argv);
        return runParent(args);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvanta_killloop: %s\n", e.what());
        return 1;
    }
}
