#pragma once

#include "editor/model/EditorState.h"

#include <QImage>
#include <QString>

namespace framelark::test {

// Small pictures and documents for the rendering tests.

// An opaque picture with edges, stripes and colours, the same on every run.
QImage sampleScreenshot(QSize size = {64, 48});

// A document on the picture: no background, padding, shadow or corners.
EditorState documentOn(const QImage &screenshot);

// The folder of this program's golden pictures.
QString goldenFolder();

} // namespace framelark::test
