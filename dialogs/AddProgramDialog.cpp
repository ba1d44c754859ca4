/*
 * Sets up the shared add dialog for programs, with Catalogue::addProgram as its command.
 */
#include "dialogs/AddProgramDialog.h"

#include "dialogs/NameRefusals.h"

// The design is a temporary: AddDialog copies it into a member, so only the string literal behind
// objectName has to last.
AddProgramDialog::AddProgramDialog(Catalogue &catalogue, QWidget *parent)
    : AddDialog(
          {
              .objectName = "Form3",
              .caption = QStringLiteral("Add new program"),
              .clientSize = QSize(282, 90),
              .prompt = QStringLiteral("Enter the name of the program and click Ok"),
              .promptWidth = 206,
              .refusal = NameRefusals::ProgramEmptyOrTaken,
              .doneCaption = QStringLiteral("Nothing selected or program not found"),
              .add = &Catalogue::addProgram,
          },
          catalogue, parent)
{
}
