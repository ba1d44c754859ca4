#pragma once

#include <QString>

class QTemporaryDir;

// The windows reach no credential store and no key of the user's: the
// session bus named does not exist, and the user folders are temporary.
// Start-up then keeps the passwords' key in a key file there. Set in the
// environment, so that child processes share it. The runtime folder is
// runtimeFolder when one is given, else one inside user.
void isolate(const QTemporaryDir &user, const QString &runtimeFolder = {});

// The offscreen platform cannot raise a window, and says so each time an add
// dialog shows: that one warning is dropped.
void quietRaise();
