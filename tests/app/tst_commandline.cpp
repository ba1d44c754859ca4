// The command line read: which arguments ask for a run without a window, and
// what each list of them asks for, or why it is refused.
#include "app/CommandLine.h"

#include <QtTest>

#include <vector>

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void isCommand_data();
    void isCommand();
    void parse_data();
    void parse();
};

void TestCommandLine::isCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("command");
    QTest::newRow("none: the window") << QStringList() << false;
    QTest::newRow("Qt's platform: the window") << QStringList{"-platform", "offscreen"} << false;
    QTest::newRow("Qt's style: the window") << QStringList{"-style", "fusion"} << false;
    QTest::newRow("an export") << QStringList{"--export", "a.csv"} << true;
    QTest::newRow("help, short") << QStringList{"-h"} << true;
    QTest::newRow("help, Windows' way") << QStringList{"-?"} << true;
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
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QCOMPARE(CommandLine::isCommand(int(bytes.size()), argv.data()), command);
}

void TestCommandLine::parse_data()
{
    using CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error"); // empty: the request is taken

    QTest::newRow("help") << QStringList{"--help"} << Action::Help << QString() << QString();
    QTest::newRow("help, short") << QStringList{"-h"} << Action::Help << QString() << QString();
    QTest::newRow("help with a command")
        << QStringList{"--export", "a.csv", "--help"} << Action::Help << QString() << QString();
    QTest::newRow("export") << QStringList{"--export", "out/a b.csv"} << Action::Export
                            << "out/a b.csv" << QString();
    QTest::newRow("export, value after =")
        << QStringList{"--export=a.csv"} << Action::Export << "a.csv" << QString();
    QTest::newRow("backup") << QStringList{"--backup", "/media/usb"} << Action::BackUp
                            << "/media/usb" << QString();

    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << Action::Help << QString() << "Unknown option 'bogus'.";
    QTest::newRow("missing value") << QStringList{"--backup"} << Action::Help << QString()
                                   << "Missing value after '--backup'.";
    QTest::newRow("empty value") << QStringList{"--export", ""} << Action::Help << QString()
                                 << "Missing value after '--export'.";
    QTest::newRow("two commands") << QStringList{"--export", "a.csv", "--backup", "b"}
                                  << Action::Help << QString()
                                  << "One command at a time: '--backup' comes with another.";
    QTest::newRow("one command twice")
        << QStringList{"--export", "a.csv", "--export", "b.csv"} << Action::Help << QString()
        << "'--export' is given more than once.";
    QTest::newRow("a stray word") << QStringList{"--export", "a.csv", "b.csv"} << Action::Help
                                  << QString() << "Unexpected argument 'b.csv'.";
    QTest::newRow("nothing asked")
        << QStringList{"--"} << Action::Help << QString() << "No command given.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, target);
    QFETCH(QString, error);
    const CommandLine::Parsed parsed =
        CommandLine::parse(QStringList{QStringLiteral("orvanta")} + arguments);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.request.has_value(), error.isEmpty());
    if (parsed.request) {
        QCOMPARE(parsed.request->action, action);
        QCOMPARE(parsed.request->target, target);
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
