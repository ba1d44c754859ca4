/*
 * Hands the shared add dialog the affiliate's wording, sizes, refusal text and catalogue command
 * as one design; the base class builds the widgets from it and calls the command when Ok is
 * pressed.
 */
#include "dialogs/AddAffiliateDialog.h"

#include "dialogs/NameRefusals.h"

AddAffiliateDialog::AddAffiliateDialog(Catalogue &catalogue, QWidget *parent)
    : AddDialog(
          {
              .objectName = "Form2",
              .caption = QStringLiteral("Add new affilate"),
              .clientSize = QSize(281, 91),
              .prompt = QStringLiteral("Enter the name of the affilate and click Ok"),
              .promptWidth = 199,
              .refusal = NameRefusals::AffiliateEmptyOrTaken,
              .doneCaption = QStringLiteral("Nothing selected or affilate not found"),
              .add = &Catalogue::addAffiliate,
          },
          catalogue, parent)
{
}
