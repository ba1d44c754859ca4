#include "Unit2.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Add new affilate"));
    // Closing the main window ends the program, even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
}
