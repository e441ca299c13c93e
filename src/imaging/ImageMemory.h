#pragma once

#include <QImage>
#include <QSize>

namespace framelark {

// A new picture, every pixel transparent (zero). A large one gets a mapping
// of its own that the kernel may back with huge pages and that is unmapped
// when the last copy goes: on these machines the first touch of fresh 4 KiB
// pages costs more than drawing the picture, and a picture freed to the heap
// would not be given back. A null picture when the memory cannot be had or
// the size is empty.
QImage allocateImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// A picture sharing the pixels of `rect` inside `image`, without a copy. It
// stays valid while `image` lives and is not changed; writing to it writes
// into `image` (which must then not be shared: detach it first). `rect` must
// lie inside `image`.
QImage subImageView(QImage &image, QRect rect);
QImage constSubImageView(const QImage &image, QRect rect);

} // namespace framelark
