// The command line read: which arguments ask for a run without a window, and
// what each list of them asks for, or why it is refused.
#include "app/CommandLine.h"

#include <QtTest>

#include <vector>

// QtTest keeps each cell of a data table as a QVariant, so the enums must be known to the
// meta-type system before they can be columns. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(NameClash)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void isCommand_data();
    void isCommand();
    void parse_data();
    void parse();
};

// The lists leave out the program's name, which isCommand() puts in front.
void TestCommandLine::isCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("command");
    QTest::newRow("none: the window") << QStringList() << false;
    // A single dash does not decide the matter: "-platform" and "-style" go to the window, while
    // "-h" and "-?" below are commands.
    QTest::newRow("Qt's platform: the window") << QStringList{"-platform", "offscreen"} << false;
    QTest::newRow("Qt's style: the window") << QStringList{"-style", "fusion"} << false;
    QTest::newRow("an export") << QStringList{"--export", "a.csv"} << true;
    QTest::newRow("help, short") << QStringList{"-h"} << true;
    QTest::newRow("help, Windows' way") << QStringList{"-?"} << true;
    // Anything that is not one of Qt's own options counts as a command, even when it makes no
    // sense, as this row and the next two show.
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << true;
    QTest::newRow("a word") << QStringList{"export"} << true;
    QTest::newRow("an empty argument") << QStringList{""} << true;
}

void TestCommandLine::isCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, command);
    std::vector<QByteArray> bytes{"orvanta"};
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    // argv points into the byte arrays, so bytes must outlive it and stay unchanged from here on.
    // That is why the pointers are collected in a second loop, once the list is complete.
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    // This mirrors main(), where argv[argc] is null. The count passed is that of bytes and leaves
    // the null out: for {"-h"} it is 2, with three entries in argv.
    argv.push_back(nullptr);
    QCOMPARE(CommandLine::isCommand(int(bytes.size()), argv.data()), command);
}

void TestCommandLine::parse_data()
{
    using CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<NameClash>("names");
    QTest::addColumn<QString>("error"); // empty: the request is taken
    // Fills in the empty error. Names default to Skip, and parse() compares them for help, export
    // and backup too, so those requests must carry Skip as well.
    const auto taken = [](const char *row, const QStringList &arguments, Action action,
                          const QString &target, NameClash names = NameClash::Skip) {
        QTest::newRow(row) << arguments << action << target << names << QString();
    };
    // The action, target and names are mere fillers here: parse() does not look at them when no
    // request comes back.
    const auto refused = [](const char *row, const QStringList &arguments, const QString &error) {
        QTest::newRow(row) << arguments << Action::Help << QString() << NameClash::Skip << error;
    };

    taken("help", {"--help"}, Action::Help, {});
    taken("help, short", {"-h"}, Action::Help, {});
    taken("help with a command", {"--export", "a.csv", "--help"}, Action::Help, {});
    // Help wins over two errors at once, a bad value for --names and the lack of an import.
    taken("help with --names alone", {"--names", "bogus", "--help"}, Action::Help, {});
    taken("export", {"--export", "out/a b.csv"}, Action::Export, "out/a b.csv");
    taken("export, value after =", {"--export=a.csv"}, Action::Export, "a.csv");
    taken("backup", {"--backup", "/media/usb"}, Action::BackUp, "/media/usb");
    taken("import: names skipped by default", {"--import", "in.csv"}, Action::Import, "in.csv");
    taken("import, names skipped", {"--import", "in.csv", "--names", "skip"}, Action::Import,
          "in.csv", NameClash::Skip);
    // The order of the options makes no difference: --names may come before the command it belongs
    // to.
    taken("import, both kept", {"--names", "both", "--import", "in.csv"}, Action::Import, "in.csv",
          NameClash::KeepBoth);
    taken("import, filled in", {"--import=in.csv", "--names=fill"}, Action::Import, "in.csv",
          NameClash::FillIn);

    // The message quotes the option without its dashes, unlike the messages below, which keep
    // them.
    refused("unknown option", {"--bogus"}, "Unknown option 'bogus'.");
    refused("missing value", {"--backup"}, "Missing value after '--backup'.");
    // An empty value is treated as a missing one, with the same message.
    refused("empty value", {"--export", ""}, "Missing value after '--export'.");
    refused("import without its file", {"--import"}, "Missing value after '--import'.");
    // The command quoted is not picked by its place: here it is the second one given, in the next
    // row the first.
    refused("two commands", {"--export", "a.csv", "--backup", "b"},
            "One command at a time: '--backup' comes with another.");
    refused("an import with an export", {"--import", "in.csv", "--export", "a.csv"},
            "One command at a time: '--import' comes with another.");
    // Repeating a command has its own message, apart from the one for two different commands.
    refused("one command twice", {"--export", "a.csv", "--export", "b.csv"},
            "'--export' is given more than once.");
    refused("a stray word", {"--export", "a.csv", "b.csv"}, "Unexpected argument 'b.csv'.");
    // A bare "--" only ends the options, so the list is not empty and yet asks for nothing.
    refused("nothing asked", {"--"}, "No command given.");

    refused("names: an unknown value", {"--import", "in.csv", "--names", "keep"},
            "Unknown value 'keep' after '--names': skip, both or fill.");
    // The values are matched by case: "both" is taken, "Both" is not.
    refused("names: a value in capitals", {"--import", "in.csv", "--names", "Both"},
            "Unknown value 'Both' after '--names': skip, both or fill.");
    refused("names: no value", {"--import", "in.csv", "--names"}, "Missing value after '--names'.");
    refused("names: an empty value", {"--import", "in.csv", "--names", ""},
            "Missing value after '--names'.");
    refused("names twice", {"--import", "in.csv", "--names", "skip", "--names", "both"},
            "'--names' is given more than once.");
    refused("names alone", {"--names", "both"}, "'--names' goes with '--import' only.");
    refused("names with an export", {"--export", "a.csv", "--names", "fill"},
            "'--names' goes with '--import' only.");
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, target);
    QFETCH(NameClash, names);
    QFETCH(QString, error);
    const CommandLine::Parsed parsed =
        CommandLine::parse(QStringList{QStringLiteral("orvanta")} + arguments);
    // The error comes first, so that a row that goes wrong prints the message and not just a
    // mismatch of true and false.
    QCOMPARE(parsed.error, error);
    // Exactly one of the two is given: a request with no error, or an error with no request.
    QCOMPARE(parsed.request.has_value(), error.isEmpty());
    if (parsed.request) {
        QCOMPARE(parsed.request->action, action);
        QCOMPARE(parsed.request->target, target);
        QCOMPARE(parsed.request->names, names);
    }
}

// No window is made, so a plain QCoreApplication will do and the test runs without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
