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
// quality in 0...1
std::optional<QByteArray> encodeJpeg(const QImage &image, double quality);

namespace detail {
// Joins whole raw deflate streams into one that inflates to their contents
// in order; none when a stream before the last is damaged. The PNG encoder
// joins the bands it compresses in parallel this way.
std::optional<QByteArray> joinDeflateStreams(const QList<QByteArray> &streams);
} // namespace detail

} // namespace framelark
