#pragma once

#include <QApplication>

#include <memory>

// The application object, made so that its windows follow the system's
// light or dark colour scheme. On Windows, Qt 6.4's platform follows the
// dark mode (a dark palette at start, a new palette when the setting
// changes) only when asked, by its darkmode=2 option; later Qt does it
// unasked, and takes the option all the same. A platform the user chose
// (QT_QPA_PLATFORM, or -platform, which overrides it) is left as it is.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv);
