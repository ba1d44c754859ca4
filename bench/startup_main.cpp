// The program as main.cpp runs it, reporting the first paint of its main
// window: the benchmark starts a copy of it placed in a program folder.
#include "FirstPaint.h"

#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "MainWindow.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaint watch([] { return Form1; }, [] { return Form1->tree->items().count(); });
    return runProgram();
}
