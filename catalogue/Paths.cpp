#include "Paths.h"

#include <QCoreApplication>

namespace {

QString &testFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString programFolder()
{
    if (!testFolder().isEmpty())
        return testFolder();
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString programFile(const QString &name)
{
    return programFolder() + name;
}

void setProgramFolderForTests(const QString &folder)
{
    testFolder() = folder;
}
