#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

namespace framelark {

// Memory for a large picture, backed by huge pages where the kernel gives
// them: fresh memory of a screenshot's size otherwise costs thousands of page
// faults on its first touch. Free with std::free; null when none is left.
void *allocateLargeBuffer(std::size_t size);

// An uninitialised picture in such memory; null when the memory cannot be had.
QImage allocateLargeImage(QSize size, QImage::Format format);

} // namespace framelark
