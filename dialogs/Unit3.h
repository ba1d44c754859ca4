#pragma once

#include <QWidget>

// The add dialog, created hidden at start-up; a popup command of the main
// window shows it.
class TForm3 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};

extern TForm3 *Form3;
