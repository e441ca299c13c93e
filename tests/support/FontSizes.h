#pragma once

#include <QApplication>
#include <QFont>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace framelark::test {

// Runs body once with the application's font at each size a user may choose,
// the default's and two large ones, naming the size in any failure, and puts
// the font back afterwards.
template<typename Body>
void forEachFontSize(Body body)
{
    const QFont original = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
    for (double points : {10.0, 14.0, 20.0}) {
        SCOPED_TRACE(testing::Message() << points << " pt");
        QFont font = original;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        body(points);
    }
}

} // namespace framelark::test
