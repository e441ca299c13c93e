// A quick save end to end: encoding on the file worker, the atomic write and
// the hand-back to the main thread, for a 4K screenshot-like picture.
#include "settings/FileExporter.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Draws a light picture with a dark sidebar a sixth of the width wide, bars every 24 px and a
// gradient panel. Each bar's width is (y * 7919) mod half the width, plus 40, so lengths vary like
// text lines: at 3840 wide, y = 20 gives 158380 mod 1920 = 940, a 980 px bar.
QImage screenshotLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 6, height, QColor(36, 38, 44));
    for (int y = 20; y < height; y += 24)
        painter.fillRect(width / 6 + 20, y, (y * 7919) % (width / 2) + 40, 12, QColor(30, 30, 30));
    QLinearGradient photo(QPointF(width * 0.6, 0), QPointF(width, height));
    photo.setColorAt(0, QColor(200, 120, 60));
    photo.setColorAt(1, QColor(40, 80, 160));
    painter.fillRect(QRect(width * 3 / 5, height / 4, width * 2 / 5 - 20, height / 2), photo);
    return image;
}

void quickSave(benchmark::State &state, framelark::ImageFormat format)
{
    const QImage picture = screenshotLike(3840, 2160);
    QTemporaryDir dir;
    framelark::FileExporter exporter;
    int n = 0;
    qint64 bytes = 0;
    // Each round writes to a new name, shot0, shot1 and so on, and waits for the write to finish.
    for (auto _ : state) {
        const QUrl url
            = QUrl::fromLocalFile(dir.filePath(QStringLiteral("shot%1.%2").arg(n++).arg(format.fileExtension())));
        const QUrl written = QCoro::waitFor(exporter.write(picture, url, format, 0.9));
        bytes = QFileInfo(written.toLocalFile()).size();
        // The file is removed so the folder does not grow, which leaves "bytes" with the last
        // round's size only.
        QFile::remove(written.toLocalFile());
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK_CAPTURE(quickSave, png, framelark::ImageFormat::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quickSave, jpeg, framelark::ImageFormat::jpeg)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // These are set before QApplication is built, because Qt reads them then; offscreen lets it
    // start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "framelark.*.info=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
