#pragma once

#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

namespace framelark::test {

// The save dialog an export opened, once it shows; null when none came up in
// time.
inline QFileDialog *waitForSaveDialog()
{
    QFileDialog *found = nullptr;
    waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// The dialog's file name field.
inline QLineEdit *fileNameField(QFileDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

} // namespace framelark::test
