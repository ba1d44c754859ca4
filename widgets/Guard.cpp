#include "widgets/Guard.h"

#include "widgets/Messages.h"

#include <QString>

#include <exception>

void guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &e) {
        showApplicationError(QString::fromUtf8(e.what()));
    }
}
