/*
 * Describes the add-affiliate dialog to the shared base: its texts and sizes, the table it adds
 * to, and an affiliate node placed under the root.
 */
#include "Unit2.h"

#include "TTreeNodes.h"
#include "Unit1.h"

// Null at first, and the constructor does not set it: whoever creates the dialog must assign it
// before it is used.
TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent)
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
              .table = &TForm1::ADOTable1,
              .parent = NewNodeParent::Root,
              .kind = NodeKind::Affiliate,
          },
          parent)
{
}
