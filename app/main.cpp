// Orvanta: a catalogue of affiliate accounts and their programs.
#include "Program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return runProgram();
}
