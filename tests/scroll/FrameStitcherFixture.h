#pragma once

#include "scroll/FrameStitcher.h"

#include "support/DocumentPicture.h"
#include "support/TestSupport.h"
#include "support/TextPage.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <string>

namespace framelark::test {

using Outcome = FrameStitcher::Outcome;

inline ScrollingView view(QSize size, int header = 0, int footer = 0)
{
    ScrollingView v {documentPicture(QSize(size.width(), 6000), 3), size};
    v.header = header;
    v.footer = footer;
    return v;
}

// A page of rendered text under a toolbar and over a status bar. The page
// is drawn when the test runs (see givesThePageBack).
inline ScrollingView textView(QSize size)
{
    return {QImage(), size, 40, 24};
}

inline ScrollingView withPage(ScrollingView v)
{
    if (v.page.isNull())
        v.page = textPagePicture(QSize(v.size.width(), 6000));
    return v;
}

// Writes both pictures next to the test's files, for a look when they differ.
inline void keep(const QImage &got, const QImage &expected, const std::string &name)
{
    got.save(test::testTempDir() + QStringLiteral("/%1-got.png").arg(QString::fromStdString(name)));
    expected.save(test::testTempDir() + QStringLiteral("/%1-expected.png").arg(QString::fromStdString(name)));
}

inline ScrollInput wheel(int clicks)
{
    return {true, clicks, 0, 0, false};
}

} // namespace framelark::test
