/*
 * Keeps at most one result window on screen. showResult first closes whatever panel or alert it
 * showed last, then opens either a result panel or the no-text alert. Both windows are held
 * through QPointer, so one that the user closed and that deleted itself reads back as null.
 */
#include "ocr/OCRResultAlertCoordinator.h"

#include "ocr/OCRResultPanel.h"
#include "platform/Clipboard.h"

#include <QMessageBox>

namespace framelark {

OCRResultAlertCoordinator::OCRResultAlertCoordinator(Clipboard &clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{ }

OCRResultAlertCoordinator::~OCRResultAlertCoordinator()
{
    closeShown();
}

void OCRResultAlertCoordinator::showResult(const QString &text)
{
    closeShown();
    if (text.isEmpty()) {
        showNoTextAlert();
        return;
    }
    m_panel = new OCRResultPanel(text, m_clipboard);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void OCRResultAlertCoordinator::showNoTextAlert()
{
    // Modal to the program like any alert, but the flow that asked for it
    // goes on: nothing waits for the answer.
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("No Text Found"),
        QStringLiteral("No Text Found"), QMessageBox::Ok);
    alert->setInformativeText(QStringLiteral("Could not detect any text in the selected region."));
    // Closing deletes the box, which clears m_alert through its QPointer, so no other code frees
    // it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    m_alert = alert;
    alert->show();
    alert->raise();
    alert->activateWindow();
}

void OCRResultAlertCoordinator::closeShown()
{
    if (m_panel)
        m_panel->close();
    if (m_alert)
        m_alert->close();
    // Cleared even while a closed window still awaits its deletion, so the next show never closes
    // or returns the old window.
    m_panel = nullptr;
    m_alert = nullptr;
}

} // namespace framelark
