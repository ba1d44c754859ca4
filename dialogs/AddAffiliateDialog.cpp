#include "AddAffiliateDialog.h"

AddAffiliateDialog::AddAffiliateDialog(Catalogue &catalogue, QWidget *parent)
    : AddDialog(
          {
              .objectName = "Form2",
              .caption = QStringLiteral("Add new affilate"),
              .clientSize = QSize(281, 91),
              .prompt = QStringLiteral("Enter the name of the affilate and click Ok"),
              .promptWidth = 199,
              .refusal =
                  QStringLiteral("You didn't enter a affilate name or affilate already exists"),
              .doneCaption = QStringLiteral("Nothing selected or affilate not found"),
              .add = &Catalogue::addAffiliate,
          },
          catalogue, parent)
{
}
