#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace framelark::test {

// How two pictures of the same size differ, channel by channel (premultiplied
// ARGB, 0...255).
struct PictureDifference {
    bool sameSize = true;
    int maxChannel = 0; // the largest difference of one channel
    qint64 differingPixels = 0; // pixels with any channel differing by more than the tolerance
    double meanChannel = 0; // mean absolute difference over all channels
};
PictureDifference comparePictures(const QImage &actual, const QImage &expected, int tolerance = 0);

// Compares a picture with the golden picture `<folder>/<name>.png`: the same
// size, no channel differing by more than `tolerance`, except for at most
// `allowedPixels` pixels. On a mismatch (or a missing golden picture) the
// picture got is written to $FRAMELARK_FAILED_PICTURES (the build folder's
// "failed-pictures" when unset) for a person to look at. With
// FRAMELARK_UPDATE_GOLDEN=1 in the environment the golden picture is written
// instead and the comparison passes.
::testing::AssertionResult matchesGolden(
    const QImage &actual, const QString &folder, const QString &name, int tolerance = 0, qint64 allowedPixels = 0);

// Writes a picture for a person to look at, into the same folder as failed
// pictures; gives the file's path.
QString writeForInspection(const QImage &picture, const QString &name);

} // namespace framelark::test
