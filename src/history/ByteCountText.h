#pragma once

#include <QString>

namespace framelark {

// A size as file listings give it, in decimal units: "Zero KB", "512 bytes",
// "34 KB", "1.2 MB", "3.45 GB".
QString byteCountText(qint64 bytes);

} // namespace framelark
