#include "app/CommandLine.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueBackup.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/ImportFile.h"
#include "catalogue/ImportSummary.h"
#include "catalogue/Paths.h"
#include "desktop/ParentConsole.h"
#include "desktop/SingleInstance.h"
#include "exchange/ExchangeError.h"
#include "store/Table.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace CommandLine {

namespace {

// The commands, one option each that names what it writes to. The parse
// takes exactly one of them.
struct Command
{
    Action action;
    QCommandLineOption option;
};

std::vector<Command> commands()
{
    return {
        {Action::Export,
         QCommandLineOption(QStringLiteral("export"),
                            QStringLiteral("Writes the catalogue to FILE as CSV, without the "
                                           "passwords, and ends."),
                            QStringLiteral("FILE"))},
        {Action::BackUp,
         QCommandLineOption(QStringLiteral("backup"),
                            QStringLiteral("Backs up the catalogue into a new folder inside "
                                           "FOLDER, without the passwords' key, prints the new "
                                           "folder's path and ends."),
                            QStringLiteral("FOLDER"))},
        {Action::Import,
         QCommandLineOption(QStringLiteral("import"),
                            QStringLiteral("Imports the CSV file FILE into the catalogue, as the "
                                           "window's \"Import...\" does, and ends. Not while "
                                           "another copy of Orvanta has the catalogue open."),
                            QStringLiteral("FILE"))},
    };
}

// How an import treats a row whose name the catalogue has already; not a
// command of its own.
const QCommandLineOption &namesOption()
{
    static const QCommandLineOption option(
        QStringLiteral("names"),
        QStringLiteral("With --import, a row whose name the catalogue has already: skip skips it "
                       "(the default), both adds it as \"Name (2)\", fill fills in the empty "
                       "fields of the entry there."),
        QStringLiteral("skip|both|fill"));
    return option;
}

const std::vector<std::pair<QString, NameClash>> &clashWords()
{
    static const std::vector<std::pair<QString, NameClash>> words{
        {QStringLiteral("skip"), NameClash::Skip},
        {QStringLiteral("both"), NameClash::KeepBoth},
        {QStringLiteral("fill"), NameClash::FillIn},
    };
    return words;
}

void setUp(QCommandLineParser &parser, const std::vector<Command> &all)
{
    parser.setApplicationDescription(QStringLiteral(
        "Orvanta keeps a catalogue of affiliate accounts and their programs.\n"
        "Without an option it opens its window on the catalogue in its program folder (Qt's own "
        "options, such as -platform, go to the window). With one of the options below it does "
        "the work without a window and ends, an export or a backup also while another copy of "
        "Orvanta has the catalogue open: exit status 0 when done, 1 when what was typed is "
        "wrong (a file to import that is not one included), 2 when the work could not be "
        "done."));
    parser.addHelpOption();
    for (const Command &command : all)
        parser.addOption(command.option);
    parser.addOption(namesOption());
}

// The one value of an option that is set, or why there is none.
QString valueOf(const QCommandLineParser &parser, const QCommandLineOption &option, QString &error)
{
    const QString name = option.names().constFirst();
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        error = QStringLiteral("'--%1' is given more than once.").arg(name);
    else if (values.constFirst().isEmpty())
        error = QStringLiteral("Missing value after '--%1'.").arg(name);
    return error.isEmpty() ? values.constFirst() : QString();
}

// What --names asks for, or why it cannot be taken.
std::optional<NameClash> namesAsked(const QCommandLineParser &parser, QString &error)
{
    const QString word = valueOf(parser, namesOption(), error);
    if (!error.isEmpty())
        return std::nullopt;
    const auto &words = clashWords();
    const auto found = std::find_if(words.begin(), words.end(),
                                    [&word](const auto &entry) { return entry.first == word; });
    if (found != words.end())
        return found->second;
    error = QStringLiteral("Unknown value '%1' after '--names': skip, both or fill.").arg(word);
    return std::nullopt;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

void tell(const QString &text)
{
    print(stderr, text);
}

// "1 program", "2 programs".
QString counted(int count, const QString &thing)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(thing,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

// What went wrong, said as the program's own.
void complain(const QString &text)
{
    tell(QStringLiteral("orvanta: ") + text);
}

int fail(const QString &text)
{
    complain(text);
    return Failed;
}

int noDataFile(const QString &folder)
{
    return fail(QStringLiteral("Can't find data file, please re-install (no %1 in \"%2\").")
                    .arg(DataFileName, native(folder)));
}

// The catalogue's folder, settled as the window's run settles it; empty
// (and said why) when there is none.
QString programFolder()
{
    try {
        const QString folder = findProgramFolder();
        if (QFileInfo(folder + DataFileName).isFile())
            return folder;
        noDataFile(folder);
    } catch (const FolderError &error) {
        fail(QString::fromUtf8(error.what()));
    }
    return {};
}

int exportCatalogue(const QString &target)
{
    const QString folder = programFolder();
    if (folder.isEmpty())
        return Failed;
    const QString path = QFileInfo(target).absoluteFilePath();
    CatalogueExport::Summary summary;
    try {
        Catalogue catalogue(folder);
        if (catalogue.startForReading() == Catalogue::Start::NoDataFile)
            return noDataFile(folder);
        summary = CatalogueExport::write(catalogue, path, CatalogueExport::Passwords::LeftOut);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    tell(QStringLiteral("Exported %1 and %2 to \"%3\".")
             .arg(counted(summary.affiliates, QStringLiteral("affiliate")),
                  counted(summary.programs, QStringLiteral("program")), native(path)));
    // In the window a file with the passwords in clear is written only once
    // the user has said yes to a warning; here no one is there to say it.
    tell(QStringLiteral("Passwords left out: %1. An export with the passwords in clear is made "
                        "from the window's \"Export...\", which warns first.")
             .arg(summary.passwordsLeftOut));
    if (!summary.skipped.isEmpty())
        tell(QStringLiteral("Not exported, with no details of their own: %1.")
                 .arg(summary.skipped.join(QStringLiteral(", "))));
    return Done;
}

int backUp(const QString &target)
{
    const QString folder = programFolder();
    if (folder.isEmpty())
        return Failed;
    QString made;
    try {
        made = backUpCatalogue(folder, QFileInfo(target).absoluteFilePath());
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    print(stdout, native(made));
    tell(QStringLiteral("Backed up without the passwords' key: the backup's passwords open only "
                        "where this catalogue's key is (this user's credential store or key "
                        "file). The window's \"Back up...\" can take the key along."));
    return Done;
}

// A credential store that asks its user to unlock it first is given the
// time to; one that is absent answers at once.
constexpr auto KeyPatience = std::chrono::seconds(30);
// A copy of the program that is just ending lets go of the catalogue within
// this; one that stays open is not waited for longer.
constexpr auto ClaimPatience = std::chrono::seconds(1);

// Whether a row of the file has a password, which only the key seals.
bool holdsPasswords(const ImportRows &rows)
{
    const qsizetype column = rows.fields.indexOf(ColumnMapping::Field::Password);
    return column >= 0 &&
           std::any_of(rows.rows.begin(), rows.rows.end(), [column](const CsvRecord &record) {
               return column < record.cells.size() && !record.cells[column].isEmpty();
           });
}

// The passwords' key comes from the credential store through the event
// loop, as in the window; it is waited for until it comes, the store says
// why not, or the patience is over. Without it the plan leaves the
// passwords out and says so.
void awaitPasswordsKey(const Catalogue &catalogue)
{
    const Table &affiliates = catalogue.affiliates();
    if (!affiliates.codecPending())
        return;
    QEventLoop loop;
    QObject::connect(&affiliates, &Table::columnReread, &loop, [&affiliates, &loop] {
        if (!affiliates.codecPending())
            loop.quit();
    });
    QTimer::singleShot(KeyPatience, &loop, &QEventLoop::quit);
    loop.exec();
}

int importInto(const QString &folder, const ImportRows &rows, NameClash names)
{
    Catalogue catalogue(folder);
    // A key that came but could not seal the passwords the file holds as
    // plain text: they stay locked, and the import leaves its own out.
    QObject::connect(&catalogue, &Catalogue::passwordsFailed, &catalogue, &complain);
    if (catalogue.start() == Catalogue::Start::NoDataFile)
        return noDataFile(folder);
    if (holdsPasswords(rows))
        awaitPasswordsKey(catalogue);
    const ImportPlan plan(rows, names, catalogue);
    const Catalogue::Importing outcome = catalogue.import(plan);
    tell(ImportSummary::outcome(outcome, plan));
    const QString skipped = ImportSummary::skippedLines(plan);
    if (!skipped.isEmpty())
        tell(skipped);
    return Done;
}

int importFile(const Request &request)
{
    const QString folder = programFolder();
    if (folder.isEmpty())
        return Failed;
    // The file is read whole first: one that is not a CSV to import is what
    // was typed, and leaves the catalogue unopened.
    ImportRows rows;
    try {
        rows = ImportFile::read(QFileInfo(request.target).absoluteFilePath()).rows();
    } catch (const ExchangeError &error) {
        complain(QString::fromUtf8(error.what()));
        return BadInput;
    }
    // An import writes, so the catalogue is claimed as the window claims it.
    // A copy that has it open is left alone: the two would write over each
    // other's tree files.
    SingleInstance instance(folder);
    switch (instance.claim(ClaimPatience, SingleInstance::Asking::Never)) {
    case SingleInstance::Claim::Won:
        break;
    case SingleInstance::Claim::HandedOver:
    case SingleInstance::Claim::Unreachable:
        return fail(QStringLiteral("Another copy of Orvanta has this catalogue (%1) open. Close "
                                   "that copy first, or import from its window's \"Import...\".")
                        .arg(native(folder)));
    case SingleInstance::Claim::Failed:
        return fail(instance.errorString());
    }
    try {
        return importInto(folder, rows, request.names);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}

} // namespace

bool isCommand(int argc, char **argv)
{
    if (argc < 2)
        return false;
    const QByteArray first(argv[1]);
    // Qt's own options are words after a single dash; the program's are
    // after two, or a letter after one (-h, -?).
    const bool qtOption = first.size() > 2 && first.startsWith('-') && !first.startsWith("--");
    return !qtOption;
}

Parsed parse(const QStringList &arguments)
{
    const std::vector<Command> all = commands();
    QCommandLineParser parser;
    setUp(parser, all);
    if (!parser.parse(arguments))
        return {std::nullopt, parser.errorText()};
    if (!parser.positionalArguments().isEmpty())
        return {std::nullopt, QStringLiteral("Unexpected argument '%1'.")
                                  .arg(parser.positionalArguments().constFirst())};
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return {Request{Action::Help, {}}, {}};
    std::optional<Request> request;
    for (const Command &command : all) {
        const QString name = command.option.names().constFirst();
        if (!parser.isSet(command.option))
            continue;
        if (request)
            return {std::nullopt, QStringLiteral("One command at a time: '--%1' comes with "
                                                 "another.")
                                      .arg(name)};
        QString error;
        const QString value = valueOf(parser, command.option, error);
        if (!error.isEmpty())
            return {std::nullopt, error};
        request = Request{command.action, value};
    }
    if (parser.isSet(namesOption())) {
        if (!request || request->action != Action::Import)
            return {std::nullopt, QStringLiteral("'--names' goes with '--import' only.")};
        QString error;
        const std::optional<NameClash> names = namesAsked(parser, error);
        if (!names)
            return {std::nullopt, error};
        request->names = *names;
    }
    if (!request)
        return {std::nullopt, QStringLiteral("No command given.")};
    return {request, {}};
}

QString usage()
{
    QCommandLineParser parser;
    setUp(parser, commands());
    return parser.helpText();
}

int run(int &argc, char **argv)
{
    // No display: what a command does needs none, and none may be there (a
    // scheduled backup). The credential store answers through this
    // application's event loop, which only an import runs.
    const QCoreApplication application(argc, argv);
    const ParentConsole console;
    const Parsed parsed = parse(QCoreApplication::arguments());
    if (!parsed.request) {
        tell(
            QStringLiteral("orvanta: %1\nTry 'orvanta --help' for the options.").arg(parsed.error));
        return BadInput;
    }
    switch (parsed.request->action) {
    case Action::Help:
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        return Done;
    case Action::Export:
        return exportCatalogue(parsed.request->target);
    case Action::BackUp:
        return backUp(parsed.request->target);
    case Action::Import:
        return importFile(*parsed.request);
    }
    return Failed;
}

} // namespace CommandLine
