#pragma once

#include "AddDialog.h"

// The add-affiliate dialog, created hidden at start-up; the popup item "Add
// affilate" of the main window shows it.
class TForm2 : public AddDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
};

extern TForm2 *Form2;
