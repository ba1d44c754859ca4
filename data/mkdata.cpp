// Build tool: makes an empty data file from the schema.
//   orvanta_mkdata SCHEMA.sql OUT.dat
#include "store/DataFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// Exit status 2 means a wrong argument count, 1 an unreadable schema or a std::exception from
// createDataFile(); both report on stderr.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as args[0], so two operands make 3.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orvanta_mkdata SCHEMA.sql OUT.dat\n");
        return 2;
    }
    QFile schema(args[1]);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    try {
        // The whole schema is in memory, decoded as UTF-8, before createDataFile() starts.
        createDataFile(args[2], QString::fromUtf8(schema.readAll()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
