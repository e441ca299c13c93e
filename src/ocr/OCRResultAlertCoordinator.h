#pragma once

#include "ocr/OCRResultPanel.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

namespace framelark {

class Clipboard;

// Shows the result of a text capture: the result panel with the text, or an
// alert when there is none. One at a time: a new result closes the previous
// panel or alert.
class OCRResultAlertCoordinator : public QObject
{
    Q_OBJECT
public:
    explicit OCRResultAlertCoordinator(Clipboard &clipboard, QObject *parent = nullptr);
    ~OCRResultAlertCoordinator() override;

    // An empty text (not one of blanks) shows the "No Text Found" alert;
    // any other opens a result panel in front. Returns once it is shown.
    void showResult(const QString &text);
    void showNoTextAlert();

    OCRResultPanel *panel() const { return m_panel; }
    QMessageBox *alert() const { return m_alert; }

private:
    void closeShown();

    Clipboard &m_clipboard;
    QPointer<OCRResultPanel> m_panel;
    QPointer<QMessageBox> m_alert;
};

} // namespace framelark
