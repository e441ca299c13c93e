#pragma once

#include "thumbnail/ThumbnailExport.h"

namespace framelark {

class ExportServiceProtocol;

// The thumbnail's exports through the application's export manager, its
// thrown errors turned into results.
class ManagerThumbnailExport : public ThumbnailExport
{
public:
    explicit ManagerThumbnailExport(ExportServiceProtocol &manager);

    QCoro::Task<Result> copyToClipboard(QImage image) override;
    QCoro::Task<Result> quickSave(QImage image) override;
    QCoro::Task<Result> saveAs(QImage image) override;

private:
    ExportServiceProtocol &m_manager;
};

} // namespace framelark
