/*
 * Names the capture hot keys and tracks which of them another program holds: all() and keysText()
 * build fixed text, while setUnavailable() stores the set and emits availabilityChanged only when
 * the set actually differs.
 */
#include "settings/CaptureShortcuts.h"

namespace framelark {

QList<CaptureShortcuts::Shortcut> CaptureShortcuts::all()
{
    return {
        {4, tr("Capture Region")},
        {5, tr("Capture Window")},
        {6, tr("Capture Fullscreen")},
        {7, tr("Capture Scroll")},
        {8, tr("Capture Text (OCR)")},
    };
}

QString CaptureShortcuts::keysText(quint32 id)
{
    return QStringLiteral("Ctrl+Super+%1").arg(id);
}

QString CaptureShortcuts::unavailableText()
{
    return tr("in use by another program");
}

void CaptureShortcuts::setUnavailable(const QSet<quint32> &ids)
{
    if (ids == m_unavailable)
        return;
    m_unavailable = ids;
    emit availabilityChanged();
}

} // namespace framelark
