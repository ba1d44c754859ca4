/*
 * Goes through the affiliates table, then the programs table, and settles each pending edit by a
 * write through the catalogue or a cancel on the table itself.
 */
#include "window/CloseQuestion.h"

#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"

#include <vector>

namespace CloseQuestion {

bool settle(Catalogue &catalogue)
{
    std::vector<Table *> discarded;
    for (Table *table : {&catalogue.affiliates(), &catalogue.programs()}) {
        if (!table->hasChanges())
            continue;
        const QString name = table->pendingName().value_or(QString());
        switch (askToSave(QStringLiteral("Save changes to \"%1\" before closing?").arg(name))) {
        case SaveAnswer::Save: {
            // Set only after the write returns, so a write left by an exception keeps it false.
            bool saved = false;
            guarded([&] {
                catalogue.writeEditAndReread(*table);
                saved = true;
            });
            if (!saved)
                return false;
            break;
        }
        case SaveAnswer::Discard:
            discarded.push_back(table);
            break;
        // An affiliates edit already saved stays written when the programs question is cancelled.
        case SaveAnswer::Cancel:
            return false;
        }
    }
    for (Table *table : discarded)
        table->cancel();
    return true;
}

void saveUnasked(Catalogue &catalogue)
{
    for (Table *table : {&catalogue.affiliates(), &catalogue.programs()}) {
        // Caught per table, so a refused affiliates edit does not keep the programs edit from
        // being written.
        try {
            if (table->hasChanges())
                catalogue.writeEditAndReread(*table);
        } catch (const std::exception &) {
            // Nothing can be shown any more: the edit stays as the file refused it.
        }
    }
}

} // namespace CloseQuestion
