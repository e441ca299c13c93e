#pragma once

#include "editor/model/EditorState.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace framelark::test {

// Small pictures and documents for the rendering tests.

// An opaque picture with edges, stripes and colours, the same on every run.
QImage sampleScreenshot(QSize size = {64, 48});

// A document on the picture: no background, padding, shadow or corners.
EditorState documentOn(const QImage &screenshot);

// An obscuring effect of the mode over the rectangle.
EffectAnnotation obscuring(ObfuscateMode mode, Rect rect, double intensity, std::uint64_t seed = 9);

// The folder of this program's golden pictures.
QString goldenFolder();

} // namespace framelark::test
