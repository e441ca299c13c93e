/*
 * Holds export progress and the last error for a view, next to the export service and settings it
 * is handed. Each setter stores and signals only when the value differs.
 */
#include "settings/ExportViewModel.h"

namespace framelark {

ExportViewModel::ExportViewModel(
    ExportServiceProtocol &exportService, ExportSettingsProtocol &exportSettings, QObject *parent)
    : QObject(parent)
    , m_exportService(exportService)
    , m_exportSettings(exportSettings)
{ }

void ExportViewModel::setExporting(bool value)
{
    if (m_isExporting == value)
        return;
    m_isExporting = value;
    emit isExportingChanged(value);
}

void ExportViewModel::setError(const std::optional<ExportError> &value)
{
    if (m_error == value)
        return;
    m_error = value;
    emit errorChanged();
}

} // namespace framelark
