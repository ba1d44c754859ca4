#pragma once

#include <QString>

// The folder of the user's own Orvanta files, without a trailing separator:
// the installed program's catalogue, the passwords' keys (keys/) and, on
// Windows, the claims of the running copies. It is
// ~/.local/share/Orvanta ($XDG_DATA_HOME/Orvanta) on Linux and
// %LOCALAPPDATA%\Orvanta on Windows, or the folder that the environment
// variable ORVANTA_USER_FOLDER names: the tests set it, so that no test
// touches the user's own files on either system. Empty when the system
// names no data folder.
namespace UserFolder {
QString path();
}
