#pragma once

#include <QElapsedTimer>
#include <QLockFile>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class HandOver;
class QDeadlineTimer;
class QWidget;

// One running copy of the program per catalogue. The copy that claims a
// program folder first holds a lock and listens on a local socket, both in
// the user's runtime folder and named after a hash of the folder's canonical
// path; a later copy on that folder asks it to come to the front instead of
// opening the catalogue as well. Nothing goes into the program folder. The
// lock and the socket go when this object does; a copy that was killed leaves
// them behind, and the next claim takes them over.
//
// The runtime folder is $XDG_RUNTIME_DIR when that is a folder of the user's
// own that only the user may enter; else (a cron job, su, some remote
// sessions) a private folder of the user's own in the user's data folder,
// made and checked so: never a folder another user could make first. Two
// copies whose runtime folders differ meet at the program folder itself,
// which the claiming copy also holds an advisory lock on (flock, which
// SQLite's own locks on the data file do not touch): the later one is told
// that a copy it cannot reach has the catalogue.
//
// The lock is taken before the catalogue is opened; the socket is made once
// the window shows (listen()), through the hand-over plugin, which only a
// copy that finds the folder taken loads sooner. A copy that starts between
// the two waits for the socket as for a copy that is busy. The window comes
// to the front a few times a second at most however many copies ask.
//
// The executable copied alone, without the plugin, makes no socket and asks
// none: the lock keeps a second copy off all the same, and that one is told
// that the running copy does not answer. Only the coming to the front is
// missing; a plugin that is there but cannot be loaded is an error.
class SingleInstance
{
public:
    enum class Claim {
        Won,         // this copy opens the catalogue
        HandedOver,  // a running copy has it and was asked to come to the front
        Unreachable, // a running copy has it and did not answer in time, or
                     // could not be asked without the plugin
        Failed       // the lock could not be made, or the running copy not
                     // asked: errorString()
    };

    explicit SingleInstance(const QString &programFolder);
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // Whether a running copy that has the catalogue is asked to come to the
    // front. A run without a window never asks: it would only bring the
    // running copy's window up over a console that is told why nothing
    // happened.
    enum class Asking { HandOver, Never };
    // Once. Runs the events of the answer while it waits, up to `patience`
    // for a running copy that is busy or just ending. Never asking, a running
    // copy that has the catalogue once `patience` is over is Unreachable.
    Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(5),
                Asking asking = Asking::HandOver);
    // Once the claim is won: the socket later copies ask, where the plugin
    // is. False with errorString() when it cannot be made or the plugin not
    // loaded; the lock holds either way.
    bool listen();
    QString errorString() const { return m_error; }

    // The window that comes to the front when another copy starts on this
    // folder. Before one is given (during start-up) only a message box that
    // waits for an answer does.
    void setWindow(QWidget *window);

    ~SingleInstance();

private:
    bool holdFolder();
    HandOver *handOver();
    void bringForward();

    QString m_programFolder;
    QString m_error;       // before the claim folder, which may say why there is none
    QString m_claimFolder; // empty when none would do
    QString m_lockName;
    QString m_socketName;
    QLockFile m_lock;
    std::unique_ptr<HandOver> m_handOver;
    bool m_handOverLooked = false; // for the plugin, found or not
    QPointer<QWidget> m_window;
    int m_folderLock = -1; // the program folder, held with flock
    QElapsedTimer m_lastRaise;
};
