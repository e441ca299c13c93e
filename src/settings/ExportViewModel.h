#pragma once

#include "settings/ExportError.h"

#include <QObject>

#include <optional>

namespace framelark {

class ExportServiceProtocol;
class ExportSettingsProtocol;

// The state of an export as a view shows it: whether one is under way and
// the last failure. Signals fire only on a real change.
class ExportViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isExporting READ isExporting WRITE setExporting NOTIFY isExportingChanged)
public:
    ExportViewModel(
        ExportServiceProtocol &exportService, ExportSettingsProtocol &exportSettings, QObject *parent = nullptr);

    bool isExporting() const { return m_isExporting; }
    void setExporting(bool value);
    std::optional<ExportError> error() const { return m_error; }
    void setError(const std::optional<ExportError> &value);

    ExportServiceProtocol &exportService() const { return m_exportService; }
    ExportSettingsProtocol &exportSettings() const { return m_exportSettings; }

signals:
    void isExportingChanged(bool value);
    void errorChanged();

private:
    ExportServiceProtocol &m_exportService;
    ExportSettingsProtocol &m_exportSettings;
    bool m_isExporting = false;
    std::optional<ExportError> m_error;
};

} // namespace framelark
