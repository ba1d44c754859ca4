#pragma once

#include "catalogue/Catalogue.h"

#include <QString>

class ImportPlan;

// What an import adds, fills in and skips, in the user's words: one wording
// for the import dialog's counts, the window's closing message and a run
// from the command line.
namespace ImportSummary {

// How many entries the plan adds, fills in and skips, in a sentence or two,
// with the passwords it leaves out and why.
QString counts(const ImportPlan &plan);
// What the import came to, its counts after it.
QString outcome(Catalogue::Importing outcome, const ImportPlan &plan);
// The rows the plan skips, "Line 4: " and the reason, one a line.
QString skippedLines(const ImportPlan &plan);

} // namespace ImportSummary
