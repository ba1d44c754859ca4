#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// The user's own settings, for one test, in a temporary folder apart from
// the program folder: what a window remembers goes there, and no test sees
// another's, nor the settings of the user who runs the tests.
class UserSettingsFolder
{
public:
    UserSettingsFolder() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path()); }
    ~UserSettingsFolder()
    {
        // Later settings go to a folder that never exists, not to a
        // removed one that another test could make again.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           path() + QStringLiteral("-gone"));
    }
    Q_DISABLE_COPY_MOVE(UserSettingsFolder)

    QString path() const { return m_dir.path(); }
    // The file the program writes its settings to.
    QString file() const { return path() + QStringLiteral("/Orvanta/Orvanta.ini"); }

private:
    QTemporaryDir m_dir;
};
