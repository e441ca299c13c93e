/*
 * Compares a rendered picture with a stored PNG channel by channel and, when they differ or the
 * PNG is missing, saves the rendered picture where a person can look at it. matchesGolden drives
 * the whole check: it reads the golden file, measures the difference with comparePictures, and on
 * failure calls writeForInspection, which finds its folder through failedPicturesFolder. With
 * FRAMELARK_UPDATE_GOLDEN set to 1, matchesGolden writes the golden file instead of comparing.
 */
#include "support/GoldenPicture.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace framelark::test {

namespace {

QString failedPicturesFolder()
{
    QString folder = qEnvironmentVariable("FRAMELARK_FAILED_PICTURES");
    if (folder.isEmpty())
        folder = QStringLiteral(FRAMELARK_FAILED_PICTURES_DEFAULT);
    // The folder is made on every call, so the save in writeForInspection always has a folder to
    // write into.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

PictureDifference comparePictures(const QImage &actual, const QImage &expected, int tolerance)
{
    PictureDifference difference;
    // Pictures of different sizes return at once with all counts at zero, so callers must look at
    // sameSize before the counts.
    if (actual.size() != expected.size()) {
        difference.sameSize = false;
        return difference;
    }
    // Both pictures become premultiplied ARGB so that each pixel is four bytes in the same order.
    // Alpha is compared too, and fully transparent pixels of any colour compare equal.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(int(p[4 * x + c]) - int(q[4 * x + c]));
                worst = std::max(worst, d);
                total += d;
            }
            difference.maxChannel = std::max(difference.maxChannel, worst);
            // A pixel counts once, however many of its channels differ: with tolerance 2 and
            // channel differences 0, 3, 5, 1, worst is 5 and the count rises by one.
            if (worst > tolerance)
                ++difference.differingPixels;
        }
    }
    const qint64 channels = qint64(a.width()) * a.height() * 4;
    // An empty picture gives a mean of 0 rather than a division by zero.
    difference.meanChannel = channels > 0 ? double(total) / channels : 0;
    return difference;
}

QString writeForInspection(const QImage &picture, const QString &name)
{
    const QString path = QDir(failedPicturesFolder()).filePath(name + QStringLiteral(".png"));
    picture.save(path);
    return path;
}

::testing::AssertionResult matchesGolden(
    const QImage &actual, const QString &folder, const QString &name, int tolerance, qint64 allowedPixels)
{
    const QString goldenPath = QDir(folder).filePath(name + QStringLiteral(".png"));
    // Only the exact value 1 updates, since an unset or non-numeric variable reads as 0.
    if (qEnvironmentVariableIntValue("FRAMELARK_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(folder);
        actual.save(goldenPath);
        return ::testing::AssertionSuccess() << "wrote " << goldenPath.toStdString();
    }
    const QImage expected(goldenPath);
    // A missing or unreadable file loads as a null image.
    if (expected.isNull()) {
        const QString got = writeForInspection(actual, name + QStringLiteral(".actual"));
        return ::testing::AssertionFailure()
            << "no golden picture " << goldenPath.toStdString() << "; the picture got is " << got.toStdString();
    }
    const PictureDifference d = comparePictures(actual, expected, tolerance);
    if (d.sameSize && d.differingPixels <= allowedPixels)
        return ::testing::AssertionSuccess();
    const QString got = writeForInspection(actual, name + QStringLiteral(".actual"));
    auto failure = ::testing::AssertionFailure() << name.toStdString() << " differs from " << goldenPath.toStdString();
    if (!d.sameSize)
        failure << ": size " << actual.width() << "x" << actual.height() << " against " << expected.width() << "x"
                << expected.height();
    else
        failure << ": " << d.differingPixels << " pixels beyond " << tolerance << " (at most " << allowedPixels
                << " allowed), largest channel difference " << d.maxChannel;
    return failure << "; the picture got is " << got.toStdString();
}

} // namespace framelark::test
