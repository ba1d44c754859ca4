#pragma once

#include "dialogs/AddDialog.h"

// The add-affiliate dialog, created hidden at start-up; the popup item "Add
// affilate" of the main window shows it.
class AddAffiliateDialog : public AddDialog
{
    Q_OBJECT
public:
    explicit AddAffiliateDialog(Catalogue &catalogue, QWidget *parent = nullptr);
};
