#include "catalogue/CommandStack.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommandUnit.h"
#include "catalogue/NodeRef.h"

#include <functional>

CommandStack::CommandStack(Catalogue &catalogue, NodeRefs &refs)
    : QObject(&catalogue), m_catalogue(catalogue), m_refs(refs)
{
}

CommandStack::~CommandStack() = default;

void CommandStack::perform(std::unique_ptr<Command> command)
{
    Command &applied = *command;
    apply(applied, Command::Way::Do, [&] {
        m_undone.clear();
        m_done.push_back(std::move(command));
        emit changed();
    });
}

QString CommandStack::undo()
{
    return step(m_done, m_undone, Command::Way::Undo);
}

QString CommandStack::redo()
{
    return step(m_undone, m_done, Command::Way::Do);
}

QString CommandStack::step(Commands &from, Commands &to, Command::Way way)
{
    if (from.empty())
        return {};
    Command &command = *from.back();
    QString refusal = command.refusal(way);
    if (!refusal.isEmpty()) {
        // The ones before it can still go.
        from.pop_back();
        emit changed();
        return refusal;
    }
    apply(command, way, [&] {
        to.push_back(std::move(from.back()));
        from.pop_back();
        emit changed();
    });
    return {};
}

void CommandStack::apply(Command &command, Command::Way way, const std::function<void()> &stands)
{
    const std::shared_ptr<NodeRef> selected = m_refs.of(m_catalogue.selected());
    CommandUnit unit(command.table());
    bool nodesChanged = false;
    try {
        command.changeRows(way);
        command.changeNodes(way);
        nodesChanged = true;
        unit.saveTree(m_catalogue.nodes(), m_catalogue.programFolder());
        unit.commit();
        unit.finish([&] { command.changeRows(Command::opposite(way)); });
    } catch (...) {
        unit.rollBack();
        command.rowsRolledBack();
        if (unit.standsOnFile())
            stands();
        else if (nodesChanged)
            putBackNodes(command, way, selected.get());
        throw;
    }
    stands();
}

void CommandStack::putBackNodes(Command &command, Command::Way way, const NodeRef *selected)
{
    command.changeNodes(Command::opposite(way));
    // Known by its reference: a node taken away and put back is another one.
    CatalogueNode *node = selected ? selected->node() : nullptr;
    if (m_catalogue.selected() != node)
        m_catalogue.select(node);
}

QString CommandStack::undoName() const
{
    return m_done.empty() ? QString() : m_done.back()->name();
}

QString CommandStack::redoName() const
{
    return m_undone.empty() ? QString() : m_undone.back()->name();
}
