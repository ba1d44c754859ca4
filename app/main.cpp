// Orvanta: a catalogue of affiliate accounts and their programs.
#include "app/Program.h"
#include "desktop/SystemScheme.h"

int main(int argc, char **argv)
{
    const auto app = makeApplication(argc, argv);
    return runProgram();
}
