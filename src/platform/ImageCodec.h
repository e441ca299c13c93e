#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace framelark {

// Fast still-image encoders for screenshots. Both are pure functions, safe to
// call from any thread. An empty result means the picture could not be
// encoded (null image, encoder failure).
std::optional<QByteArray> encodePng(const QImage &image);
// quality in 0...1
std::optional<QByteArray> encodeJpeg(const QImage &image, double quality);

} // namespace framelark
