#include "app/StartUp.h"

#include "catalogue/Catalogue.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"

bool openCatalogue(Catalogue &catalogue)
{
    // The passwords' key may come at any time, during start-up or long after
    // it, outside every handler.
    QObject::connect(&catalogue, &Catalogue::passwordsFailed, &catalogue, &showApplicationError);
    bool found = true;
    guarded([&] {
        if (catalogue.start() == Catalogue::Start::NoDataFile) {
            showError(QStringLiteral("Can't find data file, please re-install"));
            found = false;
        }
    });
    return found;
}
