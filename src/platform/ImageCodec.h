#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

namespace framelark {

// Fast still-image encoders for screenshots. Both are pure functions, safe to
// call from any thread. An empty result means the picture could not be
// encoded (null image, encoder failure).
std::optional<QByteArray> encodePng(const QImage &image);
// The largest side a JPEG file can hold; a larger picture is not encoded.
inline constexpr int jpegMaximumSide = 65535;
// quality in 0...1
std::optional<QByteArray> encodeJpeg(const QImage &image, double quality);

// The largest picture, decoded, that the process's image readers accept, in
// MiB. The largest picture the program makes is a scrolling capture at its
// bound (512 MiB); framed in the editor and kept again it grows, and this
// leaves it room four times over. Files claiming more are refused unread.
constexpr int largestPictureMegabytes = 2048;

// Sets Qt's image reader limit, one setting for the whole process (128 MB
// unless changed), to `largestPictureMegabytes`. Called once at start, so
// that opening a tall capture does not depend on what happened to be read
// before it.
void allowLargestPictures();

namespace detail {
// Joins whole raw deflate streams into one that inflates to their contents
// in order; none when a stream before the last is damaged. The PNG encoder
// joins the bands it compresses in parallel this way.
std::optional<QByteArray> joinDeflateStreams(const QList<QByteArray> &streams);
} // namespace detail

} // namespace framelark
