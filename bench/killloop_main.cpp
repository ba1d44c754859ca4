// The kill loop: adds, renames, deletes, moves and their undos and redos run in the
// program's windows in a child process, which is killed (SIGKILL) at a random moment, several
// hundred times over one program folder; some kills fall in a start-up instead, and a second series
// kills start-ups that empty a data file whose tree files are gone. Every start after a kill is
// looked at as the user meets it, before anything is mended: whether it showed an error, whether
// its two tree files are a whole and matching pair, whether every row has its node and every node
// its row, and whether a temporary file is left. Only then is a parted pair mended, so that the
// loop can go on. Prints the figures. Not a test: the moments are random, and how often a kill
// falls in each step depends on the machine.
//   orvanta_killloop [KILLS] [--nodes N] [--within MS] [--seed N]
//                    [--startups PERCENT] [--wipes N]
//   (400 kills, 2,000 nodes, kills within 250 ms of the first command, one
//   kill in five inside a start-up, 100 kills of emptying start-ups, seed 1)
// The child is this program again (--child FOLDER ROUND): the three windows
// over the folder on the offscreen platform, Ok and the delete buttons
// clicked as the tests click them, one command after another until killed.
#include "bench/BenchError.h"
#include "bench/GeneratedCatalogue.h"
#include "bench/Isolation.h"
#include "store/AffiliatesTable.h"

#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Paths.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "store/ProgramsTable.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "widgets/FlatLook.h"
#include "widgets/Messages.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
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

// An affiliate added, a program added under it and renamed, deleted, the
// delete undone and redone, the affiliate moved up one place, the move undone
// and redone, and the affiliate deleted: each command told as it begins and
// once it is done.
class Commands
{
public:
    Commands(int round, MainWindow &main, AddDialog &addAffiliate, AddDialog &addProgram)
        : m_round(round), m_main(main), m_addAffiliate(addAffiliate), m_addProgram(addProgram),
          m_tree(*main.findChild<CatalogueView *>(QStringLiteral("TreeView1"))),
          m_nodes(m_tree.nodes()),
          m_deleteAffiliate(main.findChild<QPushButton *>(QStringLiteral("Button1"))),
          m_deleteProgram(main.findChild<QPushButton *>(QStringLiteral("Button3")))
    {
    }

    void cycle(int n)
    {
        const QString affiliate = QStringLiteral("Kill %1.%2").arg(m_round).arg(n);
        const int count = m_nodes.count();
        run("add-affiliate", count + 1, [&] {
            click(m_nodes.root());
            m_addAffiliate.showModeless();
            m_addAffiliate.nameEdit->setText(affiliate);
            QTest::mouseClick(m_addAffiliate.okButton, Qt::LeftButton);
        });
        run("add-program", count + 2, [&] {
            m_addProgram.showModeless();
            m_addProgram.nameEdit->setText(affiliate + QStringLiteral(" plan"));
            QTest::mouseClick(m_addProgram.okButton, Qt::LeftButton);
        });
        run("rename-program", count + 2, [&] { rename(affiliate + QStringLiteral(" plan B")); });
        run("delete-program", count + 1,
            [this] { QTest::mouseClick(m_deleteProgram, Qt::LeftButton); });
        run("undo-delete", count + 2,
            [this] { QTest::keyClick(&m_tree, Qt::Key_Z, Qt::ControlModifier); });
        run("redo-delete", count + 1,
            [this] { QTest::keyClick(&m_tree, Qt::Key_Y, Qt::ControlModifier); });
        run("move-affiliate", count + 1, [this] {
            click(m_tree.selected());
            QTest::keyClick(&m_tree, Qt::Key_Up, Qt::ControlModifier);
        });
        run("undo-move", count + 1,
            [this] { QTest::keyClick(&m_tree, Qt::Key_Z, Qt::ControlModifier); });
        run("redo-move", count + 1,
            [this] { QTest::keyClick(&m_tree, Qt::Key_Y, Qt::ControlModifier); });
        run("delete-affiliate", count,
            [this] { QTest::mouseClick(m_deleteAffiliate, Qt::LeftButton); });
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

    // F2 on the selected node, the name typed over its caption and Enter.
    void rename(const QString &name)
    {
        CatalogueNode *node = m_tree.selected();
        click(node);
        QTest::keyClick(&m_tree, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        check(editor != nullptr, QStringLiteral("F2 opened no editor"));
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        check(QTest::qWaitFor(
                  [&] { return m_tree.selected() && m_tree.selected()->caption() == name; }),
              QStringLiteral("the rename did not come"));
    }

    // A click on the node's row, which also gives the tree the focus that
    // its keys ask for; the window is made active first, as a hand's click
    // makes it.
    void click(CatalogueNode *node)
    {
        m_main.activateWindow();
        check(QTest::qWaitForWindowActive(&m_main), QStringLiteral("main window not active"));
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
    QPushButton *m_deleteAffiliate;
    QPushButton *m_deleteProgram;
};

int runChild(const QString &folder, int round)
{
    setMessageHook(
        [](MessageKind, const QString &, const QString &text) { tell("message " + text); });
    Catalogue catalogue(folder);
    if (!openCatalogue(catalogue)) {
        tell(QStringLiteral("ended"));
        return 1;
    }
    MainWindow mainWindow(catalogue);
    AddAffiliateDialog addAffiliateDialog(catalogue);
    AddProgramDialog addProgramDialog(catalogue);
    mainWindow.setAddDialogs(addAffiliateDialog, addProgramDialog);
    mainWindow.show();
    check(QTest::qWaitForWindowExposed(&mainWindow), QStringLiteral("main window not shown"));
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

// ---- The parent: kills, and looks at each next start ----

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");

// The temporary files a save makes beside the two files.
int temporaryFiles(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^(myitems|settings)\\.dat\\..+$"));
    int found = 0;
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        found += name.match(entry).hasMatch() ? 1 : 0;
    return found;
}

// What a start reads from the two tree files.
struct TreePair
{
    qsizetype treeLines = 0;
    bool torn = false;        // a file cut short, or a line no reader takes
    bool mismatched = false;  // not one record-number line for each node
    QSet<QString> affiliates; // the captions one level down
    QSet<QString> programs;   // and further down
};

// A file's lines; every one must end in CR LF. A missing file has none.
QByteArrayList linesOf(const QString &path, bool &torn)
{
    QFile file(path);
    if (!file.exists())
        return {};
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
    const QByteArrayList records = linesOf(folder + RecordNumberFile, pair.torn);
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
// loop would measure nothing more. Done only once the start that met the
// parted pair has been looked at.
void mend(const QString &folder, qsizetype treeLines)
{
    bool torn = false;
    QByteArrayList records = linesOf(folder + RecordNumberFile, torn);
    records.resize(treeLines, QByteArrayLiteral("-1"));
    QFile file(folder + RecordNumberFile);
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

Rows rowsOf(const QString &dataFile)
{
    const ScopedConnection connection(dataFile);
    return {names(connection, AffiliatesTable::Table), names(connection, ProgramsTable::Table)};
}

// Rows without a node and nodes without a row, each as "a:" or "p:" and the
// name, so that one seen at several starts counts once.
QSet<QString> unmatched(const QSet<QString> &these, const QSet<QString> &others, const QString &tag)
{
    QSet<QString> out;
    for (const QString &name : these - others)
        out.insert(tag + name);
    return out;
}

// A count and the kills it followed, by where each fell.
struct Tally
{
    int count = 0;
    std::map<QString, int> after;
    void add(const QString &where, int n = 1)
    {
        if (n <= 0)
            return;
        count += n;
        after[where] += n;
    }
    QString note() const
    {
        QStringList parts;
        for (const auto &[where, n] : after)
            parts << QStringLiteral("%1 after a kill in %2").arg(n).arg(where);
        return parts.join(QStringLiteral(", "));
    }
};

struct Figures
{
    int kills = 0;
    std::map<QString, int> killsIn; // by command, "start-up", "between commands"
    int commandsDone = 0;
    qint64 runningMs = 0;
    int starts = 0; // after a kill, looked at
    Tally startsWithError;
    Tally parted;
    Tally torn;
    Tally rowsWithoutNode;
    Tally nodesWithoutRow;
    Tally startsLeavingTemporaries;
    Tally rowsLost;
    int commandErrors = 0;
    int stuck = 0;
    // The emptying start-ups.
    int wipeKills = 0;
    int wipeRows = 0;         // the rows each of them began with
    int wipeHalf = 0;         // one table emptied, the other not
    int wipePartly = 0;       // a table neither full nor empty
    int wipeBackupsShort = 0; // the backup, after the next start, lacks rows
    int wipeBackupFewest = -1;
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
        m_started.start();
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

    // Waits for the window: what the start showed until then, and the
    // number of rows it opened with.
    struct Start
    {
        QStringList messages;
        int rows = 0;
        qint64 ms = 0;
    };
    Start waitReady()
    {
        Start start;
        for (;;) {
            const QString line = nextLine();
            check(!line.isEmpty() && line != QLatin1String("ended"),
                  QStringLiteral("a start ended without its window"));
            if (line.startsWith(QLatin1String("message ")))
                start.messages << line.mid(8);
            if (line.startsWith(QLatin1String("ready "))) {
                start.rows = line.mid(6).toInt();
                start.ms = m_started.elapsed();
                return start;
            }
        }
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
    QElapsedTimer m_started;
};

// Where a kill fell, from what the child said until then.
// readySeen: the window was there before the kill (its line read already).
QString whereKilled(const QStringList &lines, bool readySeen, Figures &figures)
{
    QString open; // the command begun and not done
    bool ready = readySeen;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("ready "))) {
            ready = true;
        } else if (line.startsWith(QLatin1String("begin "))) {
            open = line.mid(6);
        } else if (line.startsWith(QLatin1String("end "))) {
            open.clear();
            ++figures.commandsDone;
        } else if (ready && line.startsWith(QLatin1String("message "))) {
            ++figures.commandErrors;
            std::fprintf(stderr, "orvanta_killloop: %s\n", qPrintable(line));
        } else if (line.startsWith(QLatin1String("stuck "))) {
            ++figures.stuck;
            std::fprintf(stderr, "orvanta_killloop: %s\n", qPrintable(line));
        }
    }
    if (!ready)
        return QStringLiteral("start-up");
    if (!readySeen)
        return QStringLiteral("a start whose window showed");
    return open.isEmpty() ? QStringLiteral("between commands") : open;
}

// The series over one catalogue: adds and deletes, and start-ups, killed.
class CommandSeries
{
public:
    CommandSeries(const QString &folder, int withinMs, int startupPercent, QRandomGenerator &random,
                  Figures &figures)
        : m_folder(folder), m_withinMs(withinMs), m_startupPercent(startupPercent),
          m_random(random), m_figures(figures)
    {
    }

    void run(int kills)
    {
        for (int round = 0; round <= kills; ++round) {
            const bool lastRound = round == kills;
            const bool inStartUp = round > 0 && !lastRound && m_startupMs > 0 &&
                                   int(m_random.bounded(100)) < m_startupPercent;
            const int rowsBefore = rowsOf(m_folder + DataFileName).count();
            auto child = std::make_unique<Child>(m_folder, round);
            if (inStartUp) {
                kill(*child, int(m_random.bounded(m_startupMs + 1)), false);
            } else {
                const Child::Start start = child->waitReady();
                if (round == 0)
                    m_startupMs = int(start.ms);
                else
                    look(start, rowsBefore);
                // Mended only now: the start has been seen as it was.
                const TreePair pair = inspect(m_folder);
                if (pair.mismatched) {
                    child.reset();
                    mend(m_folder, pair.treeLines);
                    child = std::make_unique<Child>(m_folder, round);
                    child->waitReady();
                }
                if (!lastRound)
                    kill(*child, int(m_random.bounded(m_withinMs + 1)), true);
            }
            if (round % 50 == 49)
                std::fprintf(stderr, "%d kills...\n", round + 1);
        }
    }

private:
    void kill(Child &child, int delay, bool commands)
    {
        if (commands)
            child.go();
        QThread::msleep(ulong(delay));
        const QStringList lines = child.kill();
        ++m_figures.kills;
        if (commands)
            m_figures.runningMs += delay;
        const QString where = whereKilled(lines, commands, m_figures);
        ++m_figures.killsIn[where];
        // A start killed before it was looked at: what the next start shows
        // is counted for the kill before it, which began the damage.
        if (m_lastKill.isEmpty())
            m_lastKill = where;
    }

    // The start after a kill, as the user meets it.
    void look(const Child::Start &start, int rowsBefore)
    {
        const auto seen = qScopeGuard([this] { m_lastKill.clear(); });
        Figures &f = m_figures;
        ++f.starts;
        f.startsWithError.add(m_lastKill, start.messages.isEmpty() ? 0 : 1);
        const TreePair pair = inspect(m_folder);
        f.parted.add(m_lastKill, pair.mismatched ? 1 : 0);
        f.torn.add(m_lastKill, pair.torn ? 1 : 0);
        f.startsLeavingTemporaries.add(m_lastKill, temporaryFiles(m_folder) > 0 ? 1 : 0);
        f.rowsLost.add(m_lastKill, std::max(0, rowsBefore - start.rows));
        const Rows rows = rowsOf(m_folder + DataFileName);
        const QSet<QString> withoutNode =
            unmatched(rows.affiliates, pair.affiliates, QStringLiteral("a:")) +
            unmatched(rows.programs, pair.programs, QStringLiteral("p:"));
        const QSet<QString> withoutRow =
            unmatched(pair.affiliates, rows.affiliates, QStringLiteral("a:")) +
            unmatched(pair.programs, rows.programs, QStringLiteral("p:"));
        f.rowsWithoutNode.add(m_lastKill, int((withoutNode - m_rowsWithoutNode).size()));
        f.nodesWithoutRow.add(m_lastKill, int((withoutRow - m_nodesWithoutRow).size()));
        m_rowsWithoutNode += withoutNode;
        m_nodesWithoutRow += withoutRow;
    }

    const QString m_folder;
    const int m_withinMs;
    const int m_startupPercent;
    QRandomGenerator &m_random;
    Figures &m_figures;
    int m_startupMs = 0;
    QString m_lastKill;
    QSet<QString> m_rowsWithoutNode;
    QSet<QString> m_nodesWithoutRow;
};

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    check(QFile::copy(from, to), QStringLiteral("cannot copy %1").arg(from));
}

// The series of emptying start-ups: a data file full of rows brought back
// without its tree files (a backup of the data file alone), and the start
// that empties it killed at a random moment. Then the next start, as the
// user would make it, and what its backup holds.
void wipeSeries(const QString &folder, const QString &fullDataFile, int kills,
                QRandomGenerator &random, Figures &figures)
{
    const Rows full = rowsOf(fullDataFile);
    const auto freshRound = [&] {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder + name);
        copyFile(fullDataFile, folder + DataFileName);
    };
    // How long an emptying start takes to its window, without a kill.
    freshRound();
    int startupMs = 0;
    {
        Child child(folder, 0);
        startupMs = int(child.waitReady().ms);
    }
    for (int round = 1; round <= kills; ++round) {
        freshRound();
        {
            Child child(folder, round);
            QThread::msleep(ulong(random.bounded(startupMs + 1)));
            child.kill();
        }
        ++figures.wipeKills;
        figures.wipeRows += full.count();
        const Rows left = rowsOf(folder + DataFileName);
        const auto fullOrEmpty = [](qsizetype n, qsizetype of) { return n == 0 || n == of; };
        if (!fullOrEmpty(left.affiliates.size(), full.affiliates.size()) ||
            !fullOrEmpty(left.programs.size(), full.programs.size()))
            ++figures.wipePartly;
        else if ((left.affiliates.isEmpty()) != (left.programs.isEmpty()))
            ++figures.wipeHalf;
        {
            Child child(folder, round);
            child.waitReady();
        }
        const QString backup = folder + BackupFileName;
        const int kept = QFile::exists(backup) ? rowsOf(backup).count() : 0;
        if (kept < full.count()) {
            ++figures.wipeBackupsShort;
            figures.wipeBackupFewest =
                figures.wipeBackupFewest < 0 ? kept : std::min(figures.wipeBackupFewest, kept);
        }
        if (round % 50 == 0)
            std::fprintf(stderr, "%d emptying start-ups killed...\n", round);
    }
}

void print(const Figures &f, int nodes, int withinMs, quint32 seed, qint64 elapsedMs)
{
    QStringList byWhere;
    for (const auto &[where, count] : f.killsIn)
        byWhere << QStringLiteral("%1 %2").arg(where).arg(count);
    std::printf("%d kills at random moments within %d ms of the commands or inside a "
                "start-up, over %d nodes (seed %u), and %d kills of emptying start-ups, "
                "in %.0f s\n",
                f.kills, withinMs, nodes, seed, f.wipeKills, double(elapsedMs) / 1000);
    const auto line = [](const char *what, int value, const QString &note = {}) {
        std::printf("  %-44s %6d  %s\n", what, value, qPrintable(note));
    };
    line("kills", f.kills, byWhere.join(QStringLiteral(", ")));
    line("commands done before the kills", f.commandsDone,
         f.commandsDone ? QStringLiteral("about %1 ms each")
                              .arg(double(f.runningMs) / f.commandsDone, 0, 'f', 1)
                        : QString());
    line("starts after a kill, each looked at", f.starts);
    line("rows without a node", f.rowsWithoutNode.count, f.rowsWithoutNode.note());
    line("nodes without a row", f.nodesWithoutRow.count, f.nodesWithoutRow.note());
    line("starts that met a parted tree-file pair", f.parted.count, f.parted.note());
    line("starts that showed an error", f.startsWithError.count, f.startsWithError.note());
    line("starts that met a torn tree file", f.torn.count, f.torn.note());
    line("starts after which a temporary was left", f.startsLeavingTemporaries.count,
         f.startsLeavingTemporaries.note());
    line("rows gone at a start", f.rowsLost.count, f.rowsLost.note());
    line("errors shown by commands", f.commandErrors);
    line("runs that went wrong", f.stuck);
    line("emptying start-ups killed", f.wipeKills,
         QStringLiteral("%1 rows each").arg(f.wipeKills ? f.wipeRows / f.wipeKills : 0));
    line("  left one table emptied, the other full", f.wipeHalf);
    line("  left a table partly emptied", f.wipePartly);
    line("  left, after the next start, a short backup", f.wipeBackupsShort,
         f.wipeBackupsShort ? QStringLiteral("the shortest held %1 rows").arg(f.wipeBackupFewest)
                            : QString());
}

int runParent(const QStringList &args)
{
    int kills = 400;
    int nodes = 2000;
    int withinMs = 250;
    int startupPercent = 20;
    int wipes = 100;
    quint32 seed = 1;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == QLatin1String("--nodes") && valued)
            nodes = args[++i].toInt();
        else if (args[i] == QLatin1String("--within") && valued)
            withinMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed") && valued)
            seed = args[++i].toUInt();
        else if (args[i] == QLatin1String("--startups") && valued)
            startupPercent = args[++i].toInt();
        else if (args[i] == QLatin1String("--wipes") && valued)
            wipes = args[++i].toInt();
        else
            kills = args[i].toInt();
    }

    QElapsedTimer elapsed;
    elapsed.start();
    QTemporaryDir folderDir;
    QTemporaryDir wipeDir;
    QTemporaryDir templateDir;
    check(folderDir.isValid() && wipeDir.isValid() && templateDir.isValid(),
          QStringLiteral("cannot make a program folder"));
    const QString folder = folderDir.path() + QLatin1Char('/');
    const QString templateFolder = templateDir.path() + QLatin1Char('/');
    GeneratedCatalogue(nodes).writeProgramFolder(templateFolder);
    for (const QString &name : {DataFileName, TreeFile, RecordNumberFile})
        copyFile(templateFolder + name, folder + name);
    QRandomGenerator random(seed);
    Figures figures;

    CommandSeries(folder, withinMs, startupPercent, random, figures).run(kills);
    wipeSeries(wipeDir.path() + QLatin1Char('/'), templateFolder + DataFileName, wipes, random,
               figures);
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
