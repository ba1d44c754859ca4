#pragma once

#include <QSettings>

// The user's settings file, Orvanta/Orvanta.ini in the user's settings
// folder, a file on every platform: what the windows remember from one run
// to the next, never in the program folder (a copied or shared catalogue
// does not carry one person's screen or habits along).
class UserSettings : public QSettings
{
public:
    UserSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvanta"),
                    QStringLiteral("Orvanta"))
    {
    }
};
