#pragma once

#include "core/Color.h"

#include <QObject>
#include <QPointer>

#include <QColorDialog>
class QWidget;

namespace framelark {

// The desktop's colour dialog as one edit: it opens over the owner's window
// (window-modal, so nothing else changes the document meanwhile), reports
// every colour the user passes through, and then whether the user kept the
// last one. The dialog belongs to the owner: when the owner goes, so do the
// dialog and every connection to it.
class ColorChooser : public QObject
{
    Q_OBJECT
public:
    ColorChooser(QWidget *owner, const QString &title, bool showAlpha);

    void open(const Color &initial);
    bool isOpen() const { return !m_dialog.isNull(); }
    QColorDialog *dialog() const { return m_dialog; }

signals:
    void started();
    void colorEdited(const framelark::Color &color);
    // Accepted, or cancelled (the dialog's own colour reverts; the caller
    // undoes what it showed).
    void finished(bool accepted);

private:
    QWidget *m_owner;
    QString m_title;
    bool m_showAlpha;
    QPointer<QColorDialog> m_dialog;
};

} // namespace framelark
