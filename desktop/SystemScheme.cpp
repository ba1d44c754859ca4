#include "desktop/SystemScheme.h"

#include <QtGlobal>

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
#ifdef Q_OS_WIN
    // Asked through the environment, not through argv: Qt reads Windows'
    // own Unicode command line only while argv is the one it was given. The
    // request is taken back once the platform is loaded, so that no program
    // started from here inherits it.
    static constexpr char Platform[] = "QT_QPA_PLATFORM";
    if (qEnvironmentVariableIsEmpty(Platform)) {
        qputenv(Platform, "windows:darkmode=2");
        auto app = std::make_unique<QApplication>(argc, argv);
        qunsetenv(Platform);
        return app;
    }
#endif
    return std::make_unique<QApplication>(argc, argv);
}
