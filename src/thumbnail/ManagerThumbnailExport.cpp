/*
 * Adapts the export manager's coroutines to ThumbnailExport results. Each call awaits the manager
 * and keeps any thrown exception as an exception_ptr, then turns it into a failure after the
 * await. The failure's message comes from ExportError's description or from std::exception's
 * what(). On success the clipboard gives done, quick save gives saved with the written URL, and
 * save-as gives saved or done.
 */
#include "thumbnail/ManagerThumbnailExport.h"

#include "settings/ExportError.h"
#include "settings/ExportServiceProtocol.h"

namespace framelark {

namespace {

// Rethrows to dispatch on the exception's type; ExportError is caught first, so its user-facing
// description wins over the generic what() text.
ThumbnailExport::Result failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExportError &e) {
        return ThumbnailExport::Result::failure(e.description());
    } catch (const std::exception &e) {
        return ThumbnailExport::Result::failure(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

ManagerThumbnailExport::ManagerThumbnailExport(ExportServiceProtocol &manager)
    : m_manager(manager)
{ }

// co_await is not allowed inside a catch block, hence the exception_ptr.
QCoro::Task<ThumbnailExport::Result> ManagerThumbnailExport::copyToClipboard(QImage image)
{
    std::exception_ptr error;
    try {
        co_await m_manager.copyToClipboard(std::move(image));
    } catch (...) {
        error = std::current_exception();
    }
    // An empty error pointer means the await returned normally.
    co_return error ? failureOf(error) : Result::done();
}

QCoro::Task<ThumbnailExport::Result> ManagerThumbnailExport::quickSave(QImage image)
{
    std::exception_ptr error;
    QUrl written;
    try {
        written = co_await m_manager.quickSave(std::move(image));
    } catch (...) {
        error = std::current_exception();
    }
    co_return error ? failureOf(error) : Result::saved(written);
}

QCoro::Task<ThumbnailExport::Result> ManagerThumbnailExport::saveAs(QImage image)
{
    std::exception_ptr error;
    std::optional<QUrl> written;
    try {
        written = co_await m_manager.saveAs(std::move(image));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error);
    // No URL and no error means the user cancelled; the Result contract reads done as cancelled.
    co_return written ? Result::saved(*written) : Result::done();
}

} // namespace framelark
