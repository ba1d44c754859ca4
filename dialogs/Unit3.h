#pragma once

#include "AddDialog.h"

// The add-program dialog, created hidden at start-up; the popup item "Add
// affilate program" of the main window shows it.
class TForm3 : public AddDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};

extern TForm3 *Form3;
