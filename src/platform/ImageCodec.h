#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>

#include <memory>
#include <optional>

namespace framelark {

class ScratchBuffer;

// The bytes of an encoded picture's file, megabytes for a screenshot. They
// are a mapping of their own, given back to the system when the last copy
// goes: freed into the heap of the worker thread that encoded them, they
// stayed resident at the top of that heap, which giving back free memory
// does not reach, for as long as the program ran. Copies share the bytes.
class EncodedImage
{
public:
    EncodedImage(std::shared_ptr<const ScratchBuffer> memory, qsizetype size);

    const char *data() const;
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QByteArrayView view() const { return {data(), m_size}; }
    operator QByteArrayView() const { return view(); }
    // A copy in the heap, for one who keeps the bytes (the clipboard).
    QByteArray toByteArray() const { return view().toByteArray(); }

private:
    std::shared_ptr<const ScratchBuffer> m_memory;
    qsizetype m_size = 0;
};

// Fast still-image encoders for screenshots. Both are pure functions, safe to
// call from any thread. An empty result means the picture could not be
// encoded (null image, encoder failure).
std::optional<EncodedImage> encodePng(const QImage &image);
// The largest side a JPEG file can hold; a larger picture is not encoded.
inline constexpr int jpegMaximumSide = 65535;
// quality in 0...1
std::optional<EncodedImage> encodeJpeg(const QImage &image, double quality);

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

} // namespace framelark
