#pragma once

#include <QWidget>

// The add dialog, created hidden at start-up; a popup command of the main
// window shows it.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
};

extern TForm2 *Form2;
