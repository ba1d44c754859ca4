#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where the user picks a file to read, a file to write or a folder: the
// system's own dialogs. Empty when the user cancelled.
enum class FileChoiceKind { FileToOpen, FileToSave, Folder };
QString chooseFile(FileChoiceKind kind, QWidget *parent, const QString &title,
                   const QString &filter = {});

// Tests answer here instead of a modal dialog; an empty hook shows the
// dialogs again.
using FileChoiceHook = std::function<QString(FileChoiceKind, const QString &title)>;
void setFileChoiceHook(FileChoiceHook hook);
