#pragma once

#include "dialogs/AddDialog.h"

// The add-program dialog, created hidden at start-up; the popup item "Add
// affilate program" of the main window shows it.
class AddProgramDialog : public AddDialog
{
    Q_OBJECT
public:
    explicit AddProgramDialog(Catalogue &catalogue, QWidget *parent = nullptr);
};
