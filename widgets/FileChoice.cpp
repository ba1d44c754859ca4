#include "widgets/FileChoice.h"

#include <QFileDialog>

namespace {

FileChoiceHook &hook()
{
    static FileChoiceHook h;
    return h;
}

} // namespace

QString chooseFile(FileChoiceKind kind, QWidget *parent, const QString &title,
                   const QString &filter)
{
    if (hook())
        return hook()(kind, title);
    switch (kind) {
    case FileChoiceKind::FileToOpen:
        return QFileDialog::getOpenFileName(parent, title, {}, filter);
    case FileChoiceKind::FileToSave:
        return QFileDialog::getSaveFileName(parent, title, {}, filter);
    case FileChoiceKind::Folder:
        return QFileDialog::getExistingDirectory(parent, title);
    }
    return {};
}

void setFileChoiceHook(FileChoiceHook h)
{
    hook() = std::move(h);
}
