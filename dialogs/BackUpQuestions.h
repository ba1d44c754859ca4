#pragma once

class Catalogue;
class QWidget;

// "Back up...": asks for the folder the backup goes into and whether the
// passwords' key goes with it (Cancel, the default, leaves it out), makes the
// backup and says which folder holds it. An error goes to the application
// error box. The backup takes the catalogue as saved: an edit still pending
// in a pane is not in it, and the closing message says so.
void askAndBackUp(Catalogue &catalogue, QWidget *parent);
