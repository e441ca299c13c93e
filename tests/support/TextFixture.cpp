#include "support/TextFixture.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace framelark::test {

namespace {

const char *const fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const char *const labels[] = {"Inbox", "Drafts", "Sent Mail", "Archive", "Settings", "Network & Internet",
    "Display", "Sound", "Privacy", "Accounts", "Updates (3)", "Downloads", "Recent Files", "Trash", "Favorites",
    "Shared with me", "Projects", "Team Calendar", "Reports 2024", "Help"};

const char *const words[] = {"the", "window", "capture", "region", "history", "folder", "saved", "report",
    "meeting", "notes", "about", "server", "update", "version", "network", "account", "invoice", "total",
    "schedule", "project", "review", "changes", "before", "Friday", "March", "Monday", "open", "file", "settings",
    "display", "quickly", "with", "from", "your", "team", "new", "message", "price", "order", "shipped", "today",
    "screen", "picture", "build", "release", "notes:", "(beta)", "3.5 GB", "14:32", "$12.99", "2024-03-15", "42%",
    "item", "user", "password", "reset", "link", "sent", "to", "and", "for", "draft", "Monday,", "Apply", "Cancel",
    "Download", "Upload", "storage", "backup", "photos", "calendar", "reminder", "weekly", "status:", "done."};

QString loadFont()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFile));
        if (id < 0)
            throw std::runtime_error("The fixture font is missing: install fonts-dejavu-core");
        return QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

QString sentence(QRandomGenerator &random)
{
    QStringList chosen;
    const int count = 6 + int(random.bounded(9));
    for (int i = 0; i < count; ++i)
        chosen << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    QString text = chosen.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString TextFixture::fontFamily()
{
    return loadFont();
}

TextFixture TextFixture::render(int pixelSize, Theme theme, QSize size)
{
    const bool dark = theme == Theme::dark;
    const QColor page = dark ? QColor(0x1e, 0x1f, 0x22) : QColor(0xff, 0xff, 0xff);
    const QColor sidebar = dark ? QColor(0x2b, 0x2d, 0x31) : QColor(0xee, 0xf0, 0xf3);
    const QColor text = dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x24, 0x29, 0x2f);
    const QColor secondary = dark ? QColor(0x9d, 0xa1, 0xa6) : QColor(0x6e, 0x77, 0x81);

    TextFixture fixture;
    fixture.image = QImage(size, QImage::Format_RGB32);
    fixture.image.fill(page);
    QPainter painter(&fixture.image);
    painter.fillRect(0, 0, sidebarWidth, size.height(), sidebar);

    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    const QFontMetrics metrics(font, &fixture.image);
    QRandomGenerator random(quint32(pixelSize * 2 + (dark ? 1 : 0)));

    const auto draw = [&](const QString &line, int x, int baseline, const QColor &color) {
        painter.setPen(color);
        painter.drawText(x, baseline, line);
        fixture.lines.append({line, QRect(x, baseline - metrics.ascent(), metrics.horizontalAdvance(line),
                                        metrics.ascent() + metrics.descent())});
    };

    const int sidebarStep = pixelSize * 12 / 5;
    for (int i = 0, baseline = 40; i < int(std::size(labels)) && baseline < size.height() - 20;
         ++i, baseline += sidebarStep)
        draw(QString::fromUtf8(labels[i]), 24, baseline, text);

    const int pageStep = pixelSize * 9 / 5;
    for (int i = 0, baseline = 36; baseline < size.height() - 20; ++i, baseline += pageStep)
        draw(sentence(random), sidebarWidth + 40, baseline, i % 5 == 4 ? secondary : text);
    return fixture;
}

double TextFixture::characterAccuracy(const QList<Reading> &readings, QString *differences) const
{
    std::vector<QList<Reading>> pieces(std::size_t(lines.size()));
    int errors = 0;
    int characters = 0;
    for (const Reading &reading : readings) {
        const QPoint centre = reading.box.center();
        const auto owner = std::find_if(lines.begin(), lines.end(),
            [&](const Line &line) { return line.rect.adjusted(-2, -2, 2, 2).contains(centre); });
        if (owner == lines.end()) {
            errors += int(reading.text.size());
            if (differences)
                *differences += QStringLiteral("extra: %1\n").arg(reading.text);
            continue;
        }
        pieces[std::size_t(owner - lines.begin())].append(reading);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QList<Reading> &parts = pieces[std::size_t(i)];
        std::sort(parts.begin(), parts.end(), [](const Reading &a, const Reading &b) { return a.box.x() < b.box.x(); });
        QStringList texts;
        for (const Reading &part : parts)
            texts << part.text;
        const QString read = texts.join(QLatin1Char(' '));
        const int distance = editDistance(read, lines[i].text);
        errors += distance;
        characters += int(lines[i].text.size());
        if (differences && distance > 0)
            *differences += QStringLiteral("drawn: %1\nread:  %2\n").arg(lines[i].text, read);
    }
    return characters == 0 ? 0 : 1.0 - double(errors) / double(characters);
}

int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1,
                diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace framelark::test
