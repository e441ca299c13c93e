#include "support/UiTextCorpus.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace framelark::test {

namespace {

struct Source {
    const char *text;
    const char *kind;
};

// Invented people, numbers and keys. Phone numbers are in the forms their
// countries write them, national and international; numbers from the
// ranges set aside for drama where a country has them.
const Source sources[] = {
    // E-mail addresses.
    {"Alice Smith <alice.smith@example.com>", "email"},
    {"From: jordan.lee@mailbox.org", "email"},
    {"Contact support@framelark-help.net", "email"},
    {"bob_92@uni-hamburg.de", "email"},
    {"Signed in as maria.garcia@correo.es", "email"},
    {"nguyen.van.an@congty.vn", "email"},
    {"To: team-leads@corp.example.co.uk", "email"},
    {"Reply to priya.k+invoices@company.in", "email"},
    {"git config user.email dev@acme.io", "email"},
    {"Tom & Jerry <tom@example.com>", "email"},
    // Phone numbers.
    {"(201) 555-0123", "phone"},
    {"Call 415-555-0199 after six", "phone"},
    {"+1 212 555 0147", "phone"},
    {"Office: 020 7946 0958", "phone"},
    {"+44 20 7946 0958", "phone"},
    {"Mobile 07700 900123", "phone"},
    {"Tel.: 030 12345678", "phone"},
    {"+49 89 1234567", "phone"},
    {"01 23 45 67 89", "phone"},
    {"Portable : 06 12 34 56 78", "phone"},
    {"+33 1 42 68 53 00", "phone"},
    {"+91 98765 43210", "phone"},
    {"Phone 022 2345 6789", "phone"},
    {"03-1234-5678", "phone"},
    {"Tel 090-1234-5678", "phone"},
    {"+81 3-1234-5678", "phone"},
    {"(02) 9876 5432", "phone"},
    {"Mob: 0412 345 678", "phone"},
    {"+61 2 9876 5432", "phone"},
    {"0912 345 678", "phone"},
    {"+84 24 3825 1234", "phone"},
    {"ĐT: 028 3822 1234", "phone"},
    {"+34 912 345 678", "phone"},
    {"+39 06 1234 5678", "phone"},
    {"(11) 91234-5678", "phone"},
    {"+86 138 0013 8000", "phone"},
    // Links.
    {"https://www.example.org/help", "url"},
    {"Docs: https://docs.framelark.dev/guide/ocr", "url"},
    {"www.bbc.co.uk/news", "url"},
    {"http://192.168.0.1/admin", "url"},
    {"Visit example.com/pricing", "url"},
    {"git clone https://github.com/acme/widgets.git", "url"},
    {"ftp://files.example.net/pub/", "url"},
    {"See status.example.io for updates", "url"},
    {"https://shop.example.de/checkout?id=48213", "url"},
    // Postal addresses.
    {"221B Baker Street, London NW1 6XE", "address"},
    {"1600 Amphitheatre Parkway, Mountain View, CA 94043", "address"},
    {"350 Fifth Avenue, New York, NY 10118", "address"},
    {"P.O. Box 1234, Springfield", "address"},
    {"Hauptstraße 5, 10115 Berlin", "address"},
    {"42 Wallaby Way, Sydney NSW 2000", "address"},
    {"12 rue de la Paix, 75002 Paris", "address"},
    {"Ship to: 77 Mill Lane, Leeds LS1 4AB", "address"},
    // File paths.
    {"~/Documents/taxes/2023.pdf", "filePath"},
    {"/home/alice/.ssh/id_ed25519", "filePath"},
    {"/Users/jane/Library/Keychains/login.keychain-db", "filePath"},
    {"C:\\Users\\Bob\\Desktop\\passwords.xlsx", "filePath"},
    {"Saved to /tmp/screenshots/shot_01.png", "filePath"},
    {"projects/acme/src/billing.cpp", "filePath"},
    {"/var/log/auth.log", "filePath"},
    {"Opened ~/Downloads/statement-march.csv", "filePath"},
    // Keys.
    {"AKIAIOSFODNN7EXAMPLE", "apiKey"},
    {"token: ghp_aBcDeFgHiJkLmNoPqRsTuVwXyZ012345", "apiKey"},
    {"sk_live_51HqLyjWDarjtT1zdp7dc0123", "apiKey"},
    {"SLACK_TOKEN=xoxb-1234567890-abcdefghij", "apiKey"},
    {"AIzaSyDdI0hCZtE6vySjMm-WEfRq3CPzqKqqsHI", "apiKey"},
    {"OPENAI_API_KEY=sk-proj-Ab12Cd34Ef56Gh78Ij90Kl", "apiKey"},
    {"npm_0123456789abcdefghijABCDEFGHIJ0123", "apiKey"},
    {"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIx", "apiKey"},
    {"secret_AbCdEfGhIjKlMnOpQrStUvWx", "apiKey"},
    // Plain lines: names, labels, sentences, code, and numbers that are
    // not phone numbers.
    {"Alice Smith", ""},
    {"Nguyễn Văn An", ""},
    {"Dr. María José García", ""},
    {"Jordan Lee, Product Manager", ""},
    {"Meeting notes for Friday", ""},
    {"Download complete", ""},
    {"Version 3.14.2 (build 5127)", ""},
    {"Order #1048576 shipped", ""},
    {"Total: $1,249.00", ""},
    {"14:32 · 2024-03-15", ""},
    {"Server 192.168.1.10 answered in 42 ms", ""},
    {"Battery 87%, 3:45 remaining", ""},
    {"Storage: 128 GB of 256 GB used", ""},
    {"int main(int argc, char **argv)", ""},
    {"if (a < b && c > d) return;", ""},
    {"for (int i = 0; i < 10; ++i)", ""},
    {"git commit -m \"Fix the build\"", ""},
    {"Settings > Privacy > Location", ""},
    {"Page 3 of 12", ""},
    {"Invoice INV-2024-00042", ""},
    {"Room 4.12, second floor", ""},
    {"Due 15/03/2024", ""},
    {"1,234,567 views", ""},
    {"Resolution 1920 x 1080 at 60 Hz", ""},
    {"Uptime 3 days, 04:12:55", ""},
    {"Open README.md or main.py", ""},
    {"Step 2 of 5: choose a folder", ""},
    {"Last login: Mon Mar 11 09:14:02", ""},
    {"Copyright 2024 Acme Corporation", ""},
    {"Cập nhật phần mềm trước thứ Sáu", ""},
    {"The quick brown fox jumps over the lazy dog", ""},
    {"Reminder: review the quarterly report", ""},
    {"Price per unit 12.50 EUR, 20 units", ""},
    {"Build 2024.03.15.1842 passed", ""},
    {"Temperature 21.5 °C, humidity 40%", ""},
    {"3 new messages from @alice", ""},
    {"Sort by: Name, Date, Size", ""},
    {"Flight LH 400 departs at 10:45", ""},
    {"Serial number: 4CE0460D0G", ""},
    {"Use tabs, not spaces", ""},
    {"Score 12 - 7 after 90 minutes", ""},
    {"Zoom 125% | Ln 42, Col 17 | UTF-8", ""},
    {"Press Ctrl+Shift+P to open the palette", ""},
    {"Ticket #20231104 closed", ""},
    {"ISBN 978-0-306-40615-7", ""},
    {"Updated 2024-03-15 09:30", ""},
    {"15.03.2024 14:00 Uhr", ""},
    {"03/15/2024 at 2:30 PM", ""},
    {"Coordinates 48.8584, 2.2945", ""},
    {"Account balance: 12,345.67", ""},
    {"SKU 4006381333931", ""},
    {"Transaction ID 20240315-000123", ""},
    {"Lines 120-180 of 2048", ""},
    {"PID 48213 used 1.2 GB", ""},
    {"Tracking 1Z 999 AA1 01 2345 6784", ""},
    // Addresses as Europe writes them, whole or as the lines of an address
    // block, and plain lines with a year, a date or a street's kind in them.
    {"14 Rue de Rivoli, 75004 Paris", "address"},
    {"Keizersgracht 123, 1015 CJ Amsterdam", "address"},
    {"Ship to: Calle de Alcalá 45, 28014 Madrid", "address"},
    {"Office: Via Roma 15, 00184 Roma", "address"},
    {"Mariahilfer Straße 1", "address"},
    {"1060 Wien", "address"},
    {"75004 PARIS", "address"},
    {"Spring 2024 collection", ""},
    {"Released March 15, 2024 Update", ""},
    {"Sent via Slack 3 times", ""},
    {"2023 Annual Report", ""},
};

// A contacts sheet: the links and addresses an office user keeps, beside
// headings, names and notes.
const Source sheetSources[] = {
    {"Team contacts", ""},
    {"https://meet.example.org/j/8841-2290", "url"},
    {"jane.doe@example.com", "email"},
    {"Weekly planning call", ""},
    {"www.example.org/team", "url"},
    {"https://hooks.example.com/services/T024", "url"},
    {"Budget review in March", ""},
    {"ops-team@example.org", "email"},
    {"+44 20 7946 0958", "phone"},
    {"Room 4.12, second floor", ""},
    {"https://docs.example.net/onboarding", "url"},
    {"Bring the signed forms", ""},
    {"m.keller@firma-example.de", "email"},
};

// The rows of a contacts table: a name, an e-mail address, a phone number,
// a link and a note each, the first row the columns' names, the last one
// plain words and numbers in every column.
const Source contactSources[][5] = {
    {{"Name", ""}, {"E-mail", ""}, {"Phone", ""}, {"Link", ""}, {"Note", ""}},
    {{"Maren Holtz", ""}, {"maren.holtz@example.com", "email"}, {"+1 212 555 0199", "phone"},
        {"https://meet.example.org/j/8841-2290", "url"}, {"Quarterly review", ""}},
    {{"Tobias Quell", ""}, {"t.quell@mailbox.example.net", "email"}, {"+44 20 7946 0958", "phone"},
        {"www.example.org/contact", "url"}, {"Sent the invoice", ""}},
    {{"Ida Varga", ""}, {"ida_varga@example.de", "email"}, {"+49 30 901820", "phone"},
        {"https://hooks.example.com/services/T0/B1", "url"}, {"Follow up Monday", ""}},
    {{"Sofia Brandt", ""}, {"sofia.brandt@example.org", "email"}, {"+33 1 42 68 53 00", "phone"},
        {"https://example.com/u/sbrandt", "url"}, {"Team lunch", ""}},
    {{"Plain row", ""}, {"Version 2.4.1", ""}, {"Meeting moved", ""}, {"Thursday afternoon", ""},
        {"Invoice INV-2024-0193", ""}},
};

// A text file of notes, as a user keeps them in a text editor.
const Source noteSources[] = {
    {"Release notes (draft)", ""},
    {"Version 2.4.1 released on 12 March", ""},
    {"Contact: jane.doe@example.com", "email"},
    {"[10:03] Tom: Meeting moved to Thursday afternoon", ""},
    {"Invoice INV-2024-0193", ""},
    {"+44 20 7946 0958", "phone"},
    {"Quiet joy in a big jigsaw, if it fits", ""},
    {"https://wiki.example.org/jobs/fix-it", "url"},
    {"AKIA4EXAMPLE7KEY2QX9ZP", "apiKey"},
    {"Bring pizza; it is Friday", ""},
};

// The corpus's fonts, and the Debian package each comes in (all of them in
// scripts/test-packages).
struct FontFile {
    const char *path;
    const char *package;
};

const FontFile fontFiles[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "fonts-urw-base35"},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", "fonts-urw-base35"},
    {"/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf", "fonts-urw-base35"},
    {"/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf", "fonts-urw-base35"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", "fonts-liberation2"},
};

// Source code as an editor shows it, indented, with the secrets and
// addresses that end up in configuration files and scripts.
const Source codeSources[] = {
    {"import os", ""},
    {"", ""},
    {"API_KEY = \"AIzaSyC8bQ2kLm4Np7rStUv9WxYz0AbCdEfGhIj\"", "apiKey"},
    {"WIKI = \"https://docs.internal-wiki.org/onboarding\"", "url"},
    {"", ""},
    {"class Client:", ""},
    {"    def __init__(self, token=None):", ""},
    {"        self.token = token or os.environ[\"NPM_TOKEN\"]", ""},
    {"        self.retries = 3", ""},
    {"        i = j = 0", ""},
    {"", ""},
    {"    def headers(self):", ""},
    {"        if self.token:", ""},
    {"            return {\"Authorization\": f\"Bearer {self.token}\"}", ""},
    {"        return {}", ""},
    {"", ""},
    {"config = {", ""},
    {"    \"npm\": \"npm_Xy7Kq2Lm9Pz4Rt8Vw3Nb6Hc1Jd5Fg0Sa2Qe\",", "apiKey"},
    {"    \"owner\": \"ops-team@example.org\",", "email"},
    {"    \"home\": \"/home/deploy/.config/acme/credentials.json\",", "filePath"},
    {"    \"stripe\": \"sk_live_4eC39HqLyjWDarjtT1zdp7dc\",", "apiKey"},
    {"    \"office\": \"10 Downing Street, London SW1A 2AA\",", "address"},
    {"    \"timeout\": 30,", ""},
    {"}", ""},
    {"", ""},
    {"for attempt in range(3):", ""},
    {"    if x <= 3 && y >= 4:", ""},
    {"        break", ""},
    {"    attempt += 1", ""},
};

QString familyOf(const QString &file)
{
    static QHash<QString, QString> loaded;
    if (const auto it = loaded.constFind(file); it != loaded.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(file);
    const QString family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    loaded.insert(file, family);
    return family;
}

bool drawable(const QRawFont &font, const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace() && !font.supportsCharacter(c))
            return false;
    }
    return true;
}

// A few toolbar icons: a magnifier, a gear-like ring, a square, a triangle.
void drawIcons(QPainter &painter, QPoint at, int size, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max(1.5, size / 10.0)));
    painter.setBrush(Qt::NoBrush);
    const int step = size * 2;
    painter.drawEllipse(QRectF(at.x(), at.y(), size * 0.7, size * 0.7));
    painter.drawLine(QPointF(at.x() + size * 0.6, at.y() + size * 0.6), QPointF(at.x() + size, at.y() + size));
    painter.drawEllipse(QRectF(at.x() + step, at.y(), size, size));
    painter.drawEllipse(QRectF(at.x() + step + size * 0.3, at.y() + size * 0.3, size * 0.4, size * 0.4));
    painter.drawRect(QRectF(at.x() + 2 * step, at.y(), size, size));
    QPainterPath triangle;
    triangle.moveTo(at.x() + 3 * step, at.y() + size);
    triangle.lineTo(at.x() + 3 * step + size / 2.0, at.y());
    triangle.lineTo(at.x() + 3 * step + size, at.y() + size);
    triangle.closeSubpath();
    painter.setBrush(colour);
    painter.drawPath(triangle);
    painter.restore();
}

// A drawn line's ink: what stands out from its own background clearly (by 48
// grey levels, or by half the text's own contrast where that is less)
// within `area`; the faint edge of a glyph's smoothing tells nothing.
UiTextCorpus::Line lineOf(
    const QImage &image, const UiTextCorpus::Entry &entry, QRect area, const QColor &background, const QColor &colour)
{
    UiTextCorpus::Line line {entry, {}, {}};
    const int backgroundGray = qGray(background.rgb());
    const int threshold = std::min(48, std::abs(qGray(colour.rgb()) - backgroundGray) / 2);
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::abs(qGray(pixels[x]) - backgroundGray) > threshold) {
                line.ink.append(QPoint(x, y));
                line.inkBox = line.inkBox.united(QRect(x, y, 1, 1));
            }
        }
    }
    return line;
}

QList<UiTextCorpus::Entry> entriesOf(const Source *begin, const Source *end)
{
    QList<UiTextCorpus::Entry> all;
    for (const Source *s = begin; s != end; ++s)
        all.append({QString::fromUtf8(s->text), QString::fromLatin1(s->kind)});
    return all;
}

// Whether a spelling checker knows the word: plain words do, links,
// addresses and names like them do not.
bool spelledRight(const QString &word)
{
    return !word.contains(u'@') && !word.contains(u'.') && !word.contains(u'/') && !word.contains(u'-');
}

} // namespace

QString UiTextCorpus::Setup::name() const
{
    return QStringLiteral("%1 %2 px %3")
        .arg(family)
        .arg(pixelSize)
        .arg(theme == Theme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

const QList<UiTextCorpus::Entry> &UiTextCorpus::entries()
{
    static const QList<Entry> list = [] {
        QList<Entry> all;
        for (const Source &s : sources)
            all.append({QString::fromUtf8(s.text), QString::fromLatin1(s.kind)});
        return all;
    }();
    return list;
}

QList<UiTextCorpus::Setup> UiTextCorpus::fonts()
{
    QList<Setup> list;
    for (const FontFile &file : fontFiles) {
        const QString path = QString::fromLatin1(file.path);
        if (!QFileInfo::exists(path))
            continue;
        if (const QString family = familyOf(path); !family.isEmpty())
            list.append({path, family, 13, Theme::light});
    }
    return list;
}

QList<UiTextCorpus::Setup> UiTextCorpus::setups()
{
    QList<Setup> list;
    for (const Setup &font : fonts()) {
        for (int size = 9; size <= 16; ++size) {
            for (const Theme theme : {Theme::light, Theme::dark})
                list.append({font.fontFile, font.family, size, theme});
        }
    }
    return list;
}

const QList<UiTextCorpus::Entry> &UiTextCorpus::codeEntries()
{
    static const QList<Entry> list = [] {
        QList<Entry> all;
        for (const Source &s : codeSources)
            all.append({QString::fromUtf8(s.text), QString::fromLatin1(s.kind)});
        return all;
    }();
    return list;
}

QList<UiTextCorpus::Setup> UiTextCorpus::codeSetups()
{
    QList<Setup> list;
    for (const Setup &setup : setups()) {
        if (QFontDatabase::isFixedPitch(setup.family))
            list.append(setup);
    }
    return list;
}

QStringList UiTextCorpus::missingFontPackages()
{
    QStringList packages;
    for (const FontFile &file : fontFiles) {
        const QString package = QString::fromLatin1(file.package);
        if (!QFileInfo::exists(QString::fromLatin1(file.path)) && !packages.contains(package))
            packages.append(package);
    }
    return packages;
}

UiTextCorpus::Setup UiTextCorpus::dejaVu(int pixelSize, Theme theme)
{
    return font(QString::fromLatin1(fontFiles[0].path), pixelSize, theme);
}

UiTextCorpus::Setup UiTextCorpus::font(const QString &fontFile, int pixelSize, Theme theme)
{
    return {fontFile, QFileInfo::exists(fontFile) ? familyOf(fontFile) : QString(), pixelSize, theme};
}

UiTextCorpus UiTextCorpus::render(const Setup &setup, const QList<Entry> &entries)
{
    const bool dark = setup.theme == Theme::dark;
    const QColor page = dark ? QColor(0x1e, 0x1f, 0x22) : QColor(0xff, 0xff, 0xff);
    const QColor toolbar = dark ? QColor(0x2b, 0x2d, 0x31) : QColor(0xee, 0xf0, 0xf3);
    const QColor highlight = dark ? QColor(0x26, 0x4f, 0x78) : QColor(0xdd, 0xea, 0xf7);
    const QColor text = dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x24, 0x29, 0x2f);
    const QColor secondary = dark ? QColor(0x9d, 0xa1, 0xa6) : QColor(0x6e, 0x77, 0x81);

    QFont font(setup.family);
    font.setPixelSize(setup.pixelSize);
    const QRawFont raw = QRawFont::fromFont(font);
    QList<Entry> shown;
    for (const Entry &entry : entries) {
        if (drawable(raw, entry.text))
            shown.append(entry);
    }

    const int pitch = setup.pixelSize * 7 / 4 + 2;
    const int toolbarHeight = setup.pixelSize * 3;
    const int top = toolbarHeight + setup.pixelSize;
    const QSize size(setup.pixelSize * 48, top + int(shown.size()) * pitch + setup.pixelSize);

    UiTextCorpus corpus;
    corpus.image = QImage(size, QImage::Format_RGB32);
    corpus.image.fill(page);
    QPainter painter(&corpus.image);
    painter.fillRect(0, 0, size.width(), toolbarHeight, toolbar);
    drawIcons(painter, QPoint(setup.pixelSize, setup.pixelSize), setup.pixelSize, secondary);
    painter.setFont(font);
    const QFontMetrics metrics(font, &corpus.image);
    const int left = setup.pixelSize * 2;

    struct Drawn {
        Entry entry;
        QRect area;
        QColor background;
        QColor colour;
    };
    QList<Drawn> drawn;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int rowTop = top + int(i) * pitch;
        const QRect row(0, rowTop, size.width(), pitch);
        const QColor background = i % 7 == 3 ? highlight : page;
        painter.fillRect(row, background);
        const QColor colour = i % 5 == 2 ? secondary : text;
        painter.setPen(colour);
        const int baseline = rowTop + (pitch + metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(left, baseline, shown[i].text);
        const QRect area(left - 2, baseline - metrics.ascent() - 2, metrics.horizontalAdvance(shown[i].text) + 4,
            metrics.ascent() + metrics.descent() + 4);
        drawn.append({shown[i], area.intersected(row), background, colour});
    }
    painter.end();

    for (const Drawn &d : drawn)
        corpus.lines.append(lineOf(corpus.image, d.entry, d.area, d.background, d.colour));
    return corpus;
}

const QList<UiTextCorpus::Entry> &UiTextCorpus::sheetEntries()
{
    static const QList<Entry> list = entriesOf(std::begin(sheetSources), std::end(sheetSources));
    return list;
}

const QList<UiTextCorpus::Entry> &UiTextCorpus::noteEntries()
{
    static const QList<Entry> list = entriesOf(std::begin(noteSources), std::end(noteSources));
    return list;
}

UiTextCorpus::Setup UiTextCorpus::liberation(const QString &face, int pixelSize, Theme theme)
{
    for (const char *folder : {"liberation2", "liberation"}) {
        const Setup setup = font(QStringLiteral("/usr/share/fonts/truetype/%1/Liberation%2-Regular.ttf")
                                     .arg(QString::fromLatin1(folder), face),
            pixelSize, theme);
        if (!setup.family.isEmpty())
            return setup;
    }
    return {{}, {}, pixelSize, theme};
}

UiTextCorpus UiTextCorpus::sheet(const Setup &setup, const QList<Entry> &entries)
{
    QFont font(setup.family);
    font.setPixelSize(setup.pixelSize);
    const QFontMetrics metrics(font);
    // The first column wide enough for the longest cell, the others empty.
    int widest = 0;
    QList<QList<Entry>> rows;
    for (const Entry &entry : entries) {
        widest = std::max(widest, metrics.horizontalAdvance(entry.text));
        rows.append({entry});
    }
    return sheet(setup, rows, {widest + setup.pixelSize * 2, setup.pixelSize * 6, setup.pixelSize * 6});
}

const QList<QList<UiTextCorpus::Entry>> &UiTextCorpus::contactRows()
{
    static const QList<QList<Entry>> rows = [] {
        QList<QList<Entry>> all;
        for (const auto &row : contactSources) {
            QList<Entry> cells;
            for (const Source &cell : row)
                cells.append({QString::fromUtf8(cell.text), QString::fromLatin1(cell.kind)});
            all.append(cells);
        }
        return all;
    }();
    return rows;
}

QList<int> UiTextCorpus::contactColumns(int pixelSize)
{
    // Name, e-mail, phone, link, note: the links' column too narrow for the
    // longer ones.
    QList<int> columns;
    for (const int ems : {7, 13, 9, 14, 10})
        columns.append(ems * pixelSize);
    return columns;
}

UiTextCorpus UiTextCorpus::sheet(const Setup &setup, const QList<QList<Entry>> &rows, const QList<int> &columns)
{
    const bool dark = setup.theme == Theme::dark;
    const QColor page = dark ? QColor(0x1c, 0x1c, 0x1c) : Qt::white;
    const QColor header = dark ? QColor(0x33, 0x33, 0x33) : QColor(0xe8, 0xe8, 0xe8);
    const QColor headerText = dark ? QColor(0xcc, 0xcc, 0xcc) : QColor(0x3c, 0x3c, 0x3c);
    const QColor grid = dark ? QColor(0x4a, 0x4a, 0x4a) : QColor(0xd4, 0xd4, 0xd4);
    const QColor text = dark ? QColor(0xee, 0xee, 0xee) : Qt::black;
    const QColor wave = QColor(0xff, 0x00, 0x00);

    QFont font(setup.family);
    font.setPixelSize(setup.pixelSize);
    const QFontMetrics metrics(font);
    // Rows as tall as the font's line and a few pixels more.
    const int rowHeight = metrics.height() + 4;
    const int rowHeaderWidth = setup.pixelSize * 3;
    int width = rowHeaderWidth;
    for (const int column : columns)
        width += column;
    const QSize size(width, rowHeight * int(rows.size() + 2));

    UiTextCorpus corpus;
    corpus.image = QImage(size, QImage::Format_RGB32);
    corpus.image.fill(page);
    QPainter painter(&corpus.image);
    painter.fillRect(0, 0, size.width(), rowHeight, header);
    painter.fillRect(0, 0, rowHeaderWidth, size.height(), header);
    painter.setFont(font);
    // The grid and the headers' labels. Cells given a dark fill an office
    // program draws without a grid: there it runs along the headers alone.
    const int gridRight = dark ? rowHeaderWidth - 1 : size.width() - 1;
    const int gridBottom = dark ? rowHeight - 1 : size.height() - 1;
    painter.setPen(grid);
    painter.drawLine(0, rowHeight - 1, size.width() - 1, rowHeight - 1);
    for (int y = rowHeight * 2; y < size.height(); y += rowHeight)
        painter.drawLine(0, y - 1, gridRight, y - 1);
    QList<int> lefts;
    int x = rowHeaderWidth;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        lefts.append(x);
        painter.setPen(headerText);
        painter.drawText(QRect(x, 0, columns[c], rowHeight), Qt::AlignCenter, QString(QChar(u'A' + int(c))));
        x += columns[c];
        painter.setPen(grid);
        painter.drawLine(x - 1, 0, x - 1, gridBottom);
    }
    painter.drawLine(rowHeaderWidth - 1, 0, rowHeaderWidth - 1, size.height() - 1);

    QList<QPair<Entry, QRect>> cells;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int rowTop = rowHeight * int(i + 1);
        painter.setPen(headerText);
        painter.drawText(QRect(0, rowTop, rowHeaderWidth, rowHeight), Qt::AlignCenter, QString::number(i + 1));
        // Text stands on the cell's foot, as a spreadsheet aligns it.
        const int baseline = rowTop + rowHeight - 2 - metrics.descent();
        for (qsizetype c = 0; c < rows[i].size() && c < columns.size(); ++c) {
            const Entry &entry = rows[i][c];
            if (entry.text.isEmpty())
                continue;
            const int left = lefts[c] + 3;
            // Text too long for its cell runs on over the next one while
            // that is empty (over the border between them), and is cut
            // before one that is not, a small red arrow with a black edge
            // drawn in the cell's last columns, right after its letters.
            const bool nextTaken = c + 1 < rows[i].size() && !rows[i][c + 1].text.isEmpty();
            const int cellRight = lefts[c] + columns[c] - 2;
            const bool cut = nextTaken && left + metrics.horizontalAdvance(entry.text) > cellRight - 4;
            const int textRight = cut ? cellRight - 5 : size.width() - 1;
            painter.save();
            painter.setClipRect(QRect(QPoint(lefts[c], rowTop), QPoint(textRight, rowTop + rowHeight - 1)));
            painter.setPen(text);
            painter.drawText(left, baseline, entry.text);
            // The spelling checker's wave: a zigzag two pixels high under
            // each word it does not know.
            painter.setPen(wave);
            int wordLeft = left;
            for (const QString &word : entry.text.split(u' ')) {
                const int wordWidth = metrics.horizontalAdvance(word);
                if (!spelledRight(word)) {
                    const int y = std::min(baseline + 2, rowTop + rowHeight - 3);
                    for (int wx = wordLeft; wx + 2 <= wordLeft + wordWidth; wx += 2)
                        painter.drawLine(wx, y + ((wx - wordLeft) / 2 % 2 ? 0 : 2), wx + 2,
                            y + ((wx - wordLeft) / 2 % 2 ? 2 : 0));
                }
                wordLeft += wordWidth + metrics.horizontalAdvance(u' ');
            }
            painter.restore();
            const int textWidth = std::min(metrics.horizontalAdvance(entry.text) + 4, textRight + 1 - (left - 2));
            cells.append({entry, QRect(left - 2, rowTop, textWidth, rowHeight - 1)});
            if (cut) {
                const int middle = baseline - metrics.xHeight() / 2;
                const QPoint arrow[] {{cellRight - 4, middle - 3}, {cellRight - 4, middle + 3}, {cellRight - 1, middle}};
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(Qt::black);
                painter.setBrush(wave);
                painter.drawPolygon(arrow, 3);
                painter.restore();
            }
        }
    }
    painter.end();
    // A cell's ink: its glyphs and the wave under them.
    for (const auto &[entry, area] : cells)
        corpus.lines.append(lineOf(corpus.image, entry, area, page, text));
    return corpus;
}

UiTextCorpus UiTextCorpus::editor(const Setup &setup, const QList<Entry> &entries, int pitch)
{
    const bool dark = setup.theme == Theme::dark;
    const QColor page = dark ? QColor(0x24, 0x24, 0x24) : Qt::white;
    const QColor text = dark ? QColor(0xde, 0xdd, 0xda) : QColor(0x20, 0x20, 0x20);
    QFont font(setup.family);
    font.setPixelSize(setup.pixelSize);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const Entry &entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.text));
    const QSize size(widest + setup.pixelSize * 8, pitch * int(entries.size()) + 12);

    UiTextCorpus corpus;
    corpus.image = QImage(size, QImage::Format_RGB32);
    corpus.image.fill(page);
    QPainter painter(&corpus.image);
    painter.setFont(font);
    painter.setPen(text);
    // Each line apart first, for its own ink, which its neighbours may
    // touch on the page.
    QImage alone(size, QImage::Format_RGB32);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int baseline = 6 + pitch * int(i) + metrics.ascent();
        painter.drawText(4, baseline, entries[i].text);
        alone.fill(page);
        {
            QPainter single(&alone);
            single.setFont(font);
            single.setPen(text);
            single.drawText(4, baseline, entries[i].text);
        }
        const QRect area(0, baseline - metrics.ascent() - 2, size.width(), metrics.ascent() + metrics.descent() + 4);
        corpus.lines.append(lineOf(alone, entries[i], area, page, text));
    }
    return corpus;
}

double UiTextCorpus::coveredShare(const Line &line, const QList<QRectF> &covers)
{
    if (line.ink.isEmpty())
        return 0;
    qsizetype inside = 0;
    for (const QPoint &p : line.ink) {
        const QPointF centre(p.x() + 0.5, p.y() + 0.5);
        if (std::any_of(covers.begin(), covers.end(), [&](const QRectF &r) { return r.contains(centre); }))
            ++inside;
    }
    return double(inside) / double(line.ink.size());
}

} // namespace framelark::test
