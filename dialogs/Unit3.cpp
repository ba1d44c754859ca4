#include "Unit3.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Add new program"));
    // Closing the main window ends the program, even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
}
