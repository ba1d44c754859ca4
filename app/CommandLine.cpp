#include "app/CommandLine.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueBackup.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/Paths.h"
#include "desktop/ParentConsole.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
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
    };
}

void setUp(QCommandLineParser &parser, const std::vector<Command> &all)
{
    parser.setApplicationDescription(QStringLiteral(
        "Orvanta keeps a catalogue of affiliate accounts and their programs.\n"
        "Without an option it opens its window on the catalogue in its program folder (Qt's own "
        "options, such as -platform, go to the window). With one of the options below it does "
        "the work without a window and ends, also while another copy of Orvanta has the "
        "catalogue open: exit status 0 when done, 1 when what was typed is wrong, 2 when the "
        "work could not be done."));
    parser.addHelpOption();
    for (const Command &command : all)
        parser.addOption(command.option);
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

int fail(const QString &text)
{
    tell(QStringLiteral("orvanta: ") + text);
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
        const QStringList values = parser.values(command.option);
        if (values.size() > 1)
            return {std::nullopt, QStringLiteral("'--%1' is given more than once.").arg(name)};
        if (values.constFirst().isEmpty())
            return {std::nullopt, QStringLiteral("Missing value after '--%1'.").arg(name)};
        request = Request{command.action, values.constFirst()};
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
    // scheduled backup). The passwords' key is never asked for, so no
    // credential store waits on an event loop either.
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
    }
    return Failed;
}

} // namespace CommandLine
