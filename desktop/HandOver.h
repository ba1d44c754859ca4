#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QDeadlineTimer;

// The socket side of the claim on a program folder: the copy that has the
// folder listens, and a later copy asks it to come to the front. It is a
// plugin of the program's own (handover/), so that the network library it
// needs is loaded once the window shows, or by a copy that finds the folder
// taken: never on the way to the first paint.
class HandOver
{
public:
    virtual ~HandOver() = default;

    // Listens on the socket of that name, taking over one a killed copy
    // left, and calls `request` for each request it answers. False with
    // errorString() when the socket cannot be made.
    virtual bool listen(const QString &socketName, std::function<void()> request) = 0;
    virtual QString errorString() const = 0;

    // Asks the copy that listens there to come to the front: true once it
    // has answered that it does, within the deadline.
    virtual bool ask(const QString &socketName, const QDeadlineTimer &deadline) = 0;

    // The request a copy sends to the running one, and the answer it gets.
    static inline const QByteArray Request = QByteArrayLiteral("orvanta: to the front\n");
    static constexpr char Answer = '1';
};

// What the plugin gives: a new hand-over for each claim.
class HandOverFactory
{
public:
    virtual ~HandOverFactory() = default;
    virtual std::unique_ptr<HandOver> make() = 0;
};

#define HandOverFactory_iid "org.orvanta.HandOverFactory/1"
Q_DECLARE_INTERFACE(HandOverFactory, HandOverFactory_iid)
