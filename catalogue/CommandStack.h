#pragma once

#include "catalogue/Command.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Catalogue;
class NodeRef;
class NodeRefs;

// The one runner of the user's commands and their one undo stack, for as long
// as the catalogue is open. Each application of a command (its first, each
// undo, each redo) is one unit (CommandUnit): its rows and both tree files
// reach the files together, or neither does, and on a failure its rows and
// nodes go back as they were, by the command's own other way. A command lands
// on the stack only once it stands on file; a new one drops what was undone.
//
// Qt's QUndoStack moves its index once a command's undo() returns, so a
// failure could stop it only by throwing through Qt's frames: this stack is
// our own.
class CommandStack : public QObject
{
    Q_OBJECT
public:
    // The commands of this catalogue, their nodes known by these references.
    CommandStack(Catalogue &catalogue, NodeRefs &refs);
    ~CommandStack() override;

    // Applies the command (whose checks were made) and puts it on the stack.
    // Throws the store's, the tree's or a file's error, the rows, the nodes
    // and the selection as before, unless the change stands on file
    // (CommandUnit): then the command is on the stack all the same.
    void perform(std::unique_ptr<Command> command);
    // Undoes the last command done, or redoes the last one undone. Returns
    // the refusal when it can no longer go that way (the command then leaves
    // the stack), else empty. Throws as perform() does, the stack as before.
    QString undo();
    QString redo();

    // The names of the commands undo() and redo() would take; empty for none.
    QString undoName() const;
    QString redoName() const;

signals:
    // A command landed on the stack, or moved on it, or left it.
    void changed();

private:
    using Commands = std::vector<std::unique_ptr<Command>>;
    QString step(Commands &from, Commands &to, Command::Way way);
    // One unit of the command's change that way; `stands` runs once it
    // stands on file, also when the error after it goes on.
    void apply(Command &command, Command::Way way, const std::function<void()> &stands);
    // After a failure: the nodes as before the command went that way, the
    // node selected then selected again.
    void putBackNodes(Command &command, Command::Way way, const NodeRef *selected);

    Catalogue &m_catalogue;
    NodeRefs &m_refs;
    Commands m_done;   // newest last
    Commands m_undone; // newest undone last
};
