#pragma once

#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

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

// Types `name` (a path, or a name in the dialog's folder) into the save
// dialog once it shows and presses Return; false when no dialog came up.
inline bool chooseInSaveDialog(const QString &name)
{
    QFileDialog *dialog = waitForSaveDialog();
    QLineEdit *field = dialog ? fileNameField(*dialog) : nullptr;
    if (!field)
        return false;
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

} // namespace framelark::test
