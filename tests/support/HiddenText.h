#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace framelark::test {

// Short secrets on a line of their own, as a guesser of a redaction meets
// them: a label and the secret, in DejaVu Sans black on white unless told
// otherwise (light grey on a dark page), starting where every line of the
// page does, and the box the ink of the line takes (what a text recogniser
// reports). The page is `width` ems wide: a narrow one is a line in a cell,
// a field or a captured region; a wide one is a page of left-aligned
// paragraphs, a list, a chat log or a text editor, with nothing beside the
// line.
struct HiddenLine {
    QImage image;
    QRect ink;
};

// The lines a hidden line stands between in a paragraph, a list or a
// chat log, which the guesser sees: the one above and the one below, each
// `pitch` rows from it (the font's line spacing, or more).
struct Neighbours {
    QString above;
    QString below;
    int pitch = 0;
};

inline HiddenLine hiddenLine(const QString &text, int pixelSize, int width = 16,
    const QString &family = QStringLiteral("DejaVu Sans"), bool dark = false, const Neighbours &around = {})
{
    HiddenLine line;
    const int baseline = pixelSize * 5 / 2 + around.pitch;
    line.image = QImage(pixelSize * width, pixelSize * 4 + 2 * around.pitch, QImage::Format_RGB32);
    const QColor page = dark ? QColor(0x1e, 0x1f, 0x22) : QColor(Qt::white);
    line.image.fill(page);
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QColor pen = dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(Qt::black);
    {
        QPainter painter(&line.image);
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(QPoint(pixelSize, baseline), text);
    }
    int left = line.image.width(), top = line.image.height(), right = -1, bottom = -1;
    for (int y = 0; y < line.image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(line.image.constScanLine(y));
        for (int x = 0; x < line.image.width(); ++x) {
            if (row[x] != page.rgb()) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    line.ink = QRect(QPoint(left, top), QPoint(right, bottom));
    if (around.pitch > 0) {
        QPainter painter(&line.image);
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(QPoint(pixelSize, baseline - around.pitch), around.above);
        painter.drawText(QPoint(pixelSize, baseline + around.pitch), around.below);
    }
    return line;
}

inline QString codeText(int code)
{
    return QStringLiteral("Code: %1").arg(code, 4, 10, QLatin1Char('0'));
}

inline QString nameText(const QString &word)
{
    return QStringLiteral("Name: ") + word;
}

// Numbers below `n` from a seed, the same on every run.
class Draws
{
public:
    explicit Draws(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t operator()(std::uint64_t n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state % n;
    }

private:
    std::uint64_t m_state;
};

// Words made of syllables, `count` of them, of `shortest` to `longest`
// letters, the same on every run.
inline QStringList syllableWords(int count, int shortest, int longest, std::uint64_t seed)
{
    const char *consonants = "bcdfghjklmnprstvwyz";
    const char *vowels = "aeiouy";
    Draws next(seed);
    QStringList list;
    QSet<QString> seen;
    while (list.size() < count) {
        const int length = shortest + int(next(std::uint64_t(longest - shortest + 1)));
        QString word;
        while (word.size() < length)
            word += QLatin1Char(word.size() % 2 == 0 ? consonants[next(19)] : vowels[next(6)]);
        if (!seen.contains(word)) {
            seen.insert(word);
            list.append(word);
        }
    }
    return list;
}

// A thousand six-letter words made of syllables, the same on every run:
// their letters vary as a name's or a password's do, and with them the
// width of the line.
inline QStringList sixLetterWords()
{
    static const QStringList words = [] {
        const char *consonants = "bcdfghjklmnprstvwyz";
        const char *vowels = "aeiouy";
        const char *pairs[] = {"st", "tr", "ch", "sh", "nd", "rk", "ll", "mp", "gr", "th", "ck", "ng"};
        Draws next(0x9E3779B97F4A7C15ULL);
        QStringList list;
        QSet<QString> seen;
        while (list.size() < 1000) {
            QString word;
            while (word.size() < 6) {
                const std::uint64_t kind = next(4);
                if (kind == 0 && word.size() <= 4)
                    word += QLatin1String(pairs[next(12)]);
                else if (word.size() % 2 == 0)
                    word += QLatin1Char(consonants[next(19)]);
                else
                    word += QLatin1Char(vowels[next(6)]);
            }
            word.truncate(6);
            if (!seen.contains(word)) {
                seen.insert(word);
                list.append(word);
            }
        }
        return list;
    }();
    return words;
}

} // namespace framelark::test
