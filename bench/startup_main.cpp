// The program as main.cpp runs it, reporting the first paint of its main
// window: the benchmark starts a copy of it placed in a program folder.
#include "bench/FirstPaint.h"

#include "app/Program.h"
#include "catalogue/Catalogue.h"
#include "tree/CatalogueModel.h"
#include "window/MainWindow.h"

#include <QApplication>

namespace {

// The program's main window, once it exists.
MainWindow *mainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<MainWindow *>(window))
            return main;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaint watch(mainWindow, [] { return mainWindow()->catalogue().nodes().count(); });
    return runProgram();
}
