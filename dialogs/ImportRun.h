#pragma once

#include <chrono>

class Catalogue;
class QWidget;

// "Import...": asks for a CSV file, shows it in the import dialog and, on
// Ok, has the catalogue import it, with a progress dialog whose Cancel
// imports nothing; then says what was added, filled in and skipped, the
// skipped lines in the details. A file that cannot be imported is said and
// changes nothing; a catalogue only read is said before anything is asked.
// The progress dialog shows once the rows have taken
// showProgressAfter; before, the window waits as for any short command.
void importFile(Catalogue &catalogue, QWidget *parent,
                std::chrono::milliseconds showProgressAfter = std::chrono::milliseconds(500));
