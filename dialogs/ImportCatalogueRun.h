#pragma once

#include <chrono>

class Catalogue;
class QWidget;

// "Import catalogue...": asks for another program folder, reads its
// catalogue without writing to it, shows what importing it would add, fill
// in and skip for the name choice made and, on Ok, has this catalogue import
// all of it as one command; then says what was added, filled in and skipped
// (each skipped entry and why in the details) and which passwords were left
// out. A folder that is no program folder or cannot be read is said and
// changes nothing; a catalogue only read is said before anything is asked.
// The credential store is waited for at most storeWait for the other
// catalogue's key.
void importCatalogue(Catalogue &catalogue, QWidget *parent,
                     std::chrono::milliseconds storeWait = std::chrono::seconds(20));
