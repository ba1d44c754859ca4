#pragma once

#include "catalogue/ImportPlan.h"

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line. Without arguments, or with Qt's own (words
// after a single dash, such as -platform), the program opens its window as
// ever. Anything else is a run without a window on the program folder's
// catalogue, whose messages go to standard error and whose exit status says
// how it ended.
namespace CommandLine {

// How a run from the command line ends.
enum Exit : int {
    Done = 0,
    // What was typed is wrong: an unknown option, a missing value, two
    // commands at once, a file to import that is not one. Nothing was
    // written.
    BadInput = 1,
    // The work could not be done: no data file, a catalogue that cannot be
    // read (or for an import written, or is open in another copy), a file or
    // a folder that cannot be written.
    Failed = 2,
};

// Whether these arguments (main's, before any application object exists)
// ask for a run without a window. Only their first is looked at, and only
// for its dashes, which any code page keeps.
bool isCommand(int argc, char **argv);

enum class Action { Help, Export, BackUp, Import };
struct Request
{
    Action action = Action::Help;
    // The file or folder the command writes to (reads, for an import), as
    // typed.
    QString target;
    // An import's rows whose name the catalogue has already (--names).
    NameClash names = NameClash::Skip;
};
// A request, or why the arguments are wrong (for standard error).
struct Parsed
{
    std::optional<Request> request;
    QString error;
};
// The arguments, the program's own name first (QCoreApplication::arguments()).
Parsed parse(const QStringList &arguments);
// What --help prints.
QString usage();

// The run: an application object without a display, the arguments parsed
// and the command carried out. Returns the exit status.
int run(int &argc, char **argv);

} // namespace CommandLine
