// Orvanta: a catalogue of affiliate accounts and their programs.
#include "app/CommandLine.h"
#include "app/Program.h"
#include "desktop/SystemScheme.h"

int main(int argc, char **argv)
{
    if (CommandLine::isCommand(argc, argv))
        return CommandLine::run(argc, argv);
    const auto app = makeApplication(argc, argv);
    return runProgram();
}
