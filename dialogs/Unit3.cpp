/*
 * Describes the add-program dialog to the shared base: its texts and sizes, the table it adds to,
 * and a program node placed under the selected one.
 */
#include "Unit3.h"

#include "TTreeNodes.h"
#include "Unit1.h"

// Starts null and is not set by the constructor, so it must be assigned before anything
// dereferences it.
TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : AddDialog(
          {
              .objectName = "Form3",
              .caption = QStringLiteral("Add new program"),
              .clientSize = QSize(282, 90),
              .prompt = QStringLiteral("Enter the name of the program and click Ok"),
              .promptWidth = 206,
              .refusal =
                  QStringLiteral("You didn't enter a program name or program already exists"),
              .doneCaption = QStringLiteral("Nothing selected or program not found"),
              .table = &TForm1::ADOTable2,
              .parent = NewNodeParent::Selected,
              .kind = NodeKind::Program,
          },
          parent)
{
}
