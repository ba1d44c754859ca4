#pragma once

#include <QString>

class Table;

// One of the user's commands, as the command stack applies it, undoes it and
// redoes it (CommandStack). A command says once what it changes: its rows,
// through one table, and its nodes; each change is given for both ways, so
// that the reverse of one way is the other way, written once. The stack does
// the rest: one unit of the data file and both tree files for each
// application (CommandUnit), the rows and nodes put back when it fails.
class Command
{
public:
    enum class Way { Do, Undo };

    virtual ~Command() = default;

    // What the popup menu names after "Undo " and "Redo ": the command and
    // its entry ("rename ShopA to ShopX").
    virtual QString name() const = 0;
    // Before an undo or a redo, with no unit open: the pending edits written
    // or dropped, and whether the command can still go that way.
    // Empty when it can; else why not, for the user, and the stack drops it.
    virtual QString refusal(Way way) = 0;
    // The table whose rows change (either one for a command of nodes alone).
    virtual Table &table() const = 0;
    // The rows' change that way, through table() inside the unit's
    // transaction; a command of nodes alone changes none.
    virtual void changeRows(Way way) = 0;
    // The nodes' change that way, once its rows changed; the entry affected
    // ends selected (a taken-away one leaves the node after it selected).
    virtual void changeNodes(Way way) = 0;
    // After a failure of the unit: the rows as the file now holds them read
    // again where they changed through a table besides table() (both share
    // one transaction), so that table does not keep rows the file dropped.
    virtual void rowsRolledBack() {}

    static Way opposite(Way way) { return way == Way::Do ? Way::Undo : Way::Do; }
};
