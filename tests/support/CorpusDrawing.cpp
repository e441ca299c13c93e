/*
 * Supplies the corpus pictures' fonts, loaded from the system's DejaVu files, with metrics
 * measured against a picture and small text helpers for code and tables. Each family is registered
 * on first use and kept in a function-local static, and a missing file throws.
 */
#include "support/CorpusDrawing.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace framelark::test::corpus {

namespace {

QString family(const char *file)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // A negative id means the font file could not be loaded.
    if (id < 0)
        throw std::runtime_error(std::string("A corpus font is missing (fonts-dejavu-core): ") + file);
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

// Metrics as the corpus's pictures give them.
QPaintDevice *pictureDevice()
{
    // Metrics come from a one-pixel image, so they match painting onto images rather than onto a
    // screen.
    static QImage device(1, 1, QImage::Format_RGB32);
    return &device;
}

QFont sized(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFontMetricsF metricsOf(const QFont &font)
{
    return QFontMetricsF(font, pictureDevice());
}

QFont sans(int pixelSize, bool bold)
{
    static const QString regular = family("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    static const QString heavy = family("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return sized(bold ? heavy : regular, pixelSize, bold);
}

QFont mono(int pixelSize, bool bold)
{
    static const QString regular = family("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    static const QString heavy = family("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf");
    return sized(bold ? heavy : regular, pixelSize, bold);
}

QFont serif(int pixelSize, bool bold)
{
    static const QString regular = family("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    static const QString heavy = family("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
    return sized(bold ? heavy : regular, pixelSize, bold);
}

QString expandTabs(const QString &line)
{
    QString out;
    for (const QChar c : line) {
        if (c == u'\t')
            out += QString(8 - out.size() % 8, u' ');
        else
            out += c;
    }
    return out;
}

// Leading blanks counted from the least of the lines.
QStringList flushLeft(QStringList lines)
{
    int least = INT_MAX;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            least = std::min(least, int(line.size() - QString(line).remove(QRegularExpression("^ +")).size()));
    }
    for (QString &line : lines)
        line = line.trimmed().isEmpty() ? QString() : line.mid(least);
    return lines;
}

QString cellText(const QString &cell)
{
    return cell.startsWith(u'`') ? cell.mid(1) : cell;
}

QStringList tableLines(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row) {
            // Empty cells are dropped, so a row of "a", "", "b" reads as "a b".
            if (!cell.isEmpty())
                cells << cellText(cell);
        }
        lines << cells.join(u' ');
    }
    return lines;
}

} // namespace framelark::test::corpus
