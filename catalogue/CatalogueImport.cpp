// The import's entry point: its checks, then the one command.
#include "catalogue/Catalogue.h"

#include "catalogue/CommandStack.h"
#include "catalogue/ImportCommand.h"
#include "catalogue/ImportPlan.h"
#include "store/Table.h"

Catalogue::Importing Catalogue::import(const ImportPlan &plan,
                                       const std::function<bool(int done)> &progress)
{
    return run([&] { return applyImport(plan, progress); });
}

Catalogue::Importing Catalogue::applyImport(const ImportPlan &plan,
                                            const std::function<bool(int done)> &progress)
{
    requireWritable();
    if (plan.entries().empty())
        return Importing::NothingToImport;
    // The fields the import fills in are judged as the file holds them.
    m_affiliates->postIfChanged();
    m_programs->postIfChanged();
    auto command = std::make_unique<ImportCommand>(*this, *m_refs, plan.entries());
    command->setProgress(progress);
    try {
        m_commands->perform(std::move(command));
    } catch (const ImportCommand::Cancelled &) {
        return Importing::Cancelled;
    }
    return Importing::Imported;
}
