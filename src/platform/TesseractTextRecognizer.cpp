#include "platform/TesseractTextRecognizer.h"

#include "imaging/TextLineFinder.h"
#include "platform/PlatformError.h"
#include "platform/PlatformLogging.h"
#include "platform/ProcessMemory.h"
#include "platform/TesseractLanguages.h"
#include "platform/TextEngines.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <climits>
#include <condition_variable>
#include <mutex>
#include <numeric>

namespace framelark {

namespace {

using Clock = std::chrono::steady_clock;

// More engines read more lines at once, but each costs memory (16 to 25 MB)
// and start-up time; beyond four the layout and the merging of the lines
// take as long as the reading.
constexpr int mostEngines = 4;

// Small print is read enlarged: a line whose glyphs stand under 24 px is
// scaled smoothly until they stand 32 px. The reader thresholds a line
// before it reads it, and at 9 to 16 px that loses thin strokes: slashes
// become "l", "@" becomes "®", "://" becomes "ii". Enlarged first, lines of
// rendered UI text come back right far more often (at 13 px, 83 % of lines
// without a fault against 71 %), for about a third more time per line.
constexpr int enlargeUnder = 24;
constexpr int enlargedHeight = 32;

// Dots and bars in a row read from their shapes are as sure as a clear
// line of text, not surer: specks may stand in a row too.
constexpr float signsConfidence = 0.9f;

struct EngineSetup {
    QString dataPath;
    QString languages;
    bool languageCorrection = true;

    bool operator==(const EngineSetup &) const = default;
};

} // namespace

// The open engines: lent to one worker at a time, made when none of the
// right languages is free and there is room, else taken over from other
// languages, else waited for. Thread-safe.
class TesseractEngines
{
public:
    struct Lease {
        FramelarkLineReader *reader = nullptr;
        const TextEngines *module = nullptr;
        EngineSetup setup;
    };

    explicit TesseractEngines(int capacity)
        : m_capacity(capacity)
    { }
    ~TesseractEngines()
    {
        for (const Free &engine : m_free)
            engine.lease.module->closeLineReader(engine.lease.reader);
    }

    // An engine for `setup`, or none with `error` saying why.
    std::optional<Lease> acquire(const EngineSetup &setup, QString &error)
    {
        if (closed(error))
            return std::nullopt;
        const TextEngines *module = TextEngines::load(&error);
        if (!module)
            return std::nullopt;
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_closed) {
                error = closedError();
                return std::nullopt;
            }
            const auto same = std::find_if(
                m_free.begin(), m_free.end(), [&](const Free &engine) { return engine.lease.setup == setup; });
            if (same != m_free.end()) {
                const Lease lease = same->lease;
                m_free.erase(same);
                return lease;
            }
            if (m_open < m_capacity) {
                ++m_open;
                break;
            }
            if (!m_free.empty()) {
                // An engine for other languages makes room.
                const Lease other = m_free.front().lease;
                m_free.erase(m_free.begin());
                lock.unlock();
                other.module->closeLineReader(other.reader);
                lock.lock();
                break;
            }
            m_freed.wait(lock);
        }
        lock.unlock();
        const QByteArray path = setup.dataPath.toLocal8Bit();
        const QByteArray languages = setup.languages.toLatin1();
        FramelarkLineReader *reader
            = module->openLineReader(path.constData(), languages.constData(), setup.languageCorrection);
        if (!reader) {
            error = QStringLiteral("The text recognition engine could not load its data for %1").arg(setup.languages);
            lock.lock();
            --m_open;
            m_freed.notify_one();
            return std::nullopt;
        }
        return Lease {reader, module, setup};
    }

    void release(const Lease &lease)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back({lease, Clock::now()});
        }
        m_freed.notify_one();
    }

    struct Expired {
        std::vector<Lease> engines;
        // Whether no engine stays open.
        bool last = false;
    };
    // Takes the free engines last used before `before` out of use; they
    // count as closed from then on (see closeExpired).
    Expired takeExpired(Clock::time_point before)
    {
        Expired expired;
        {
            const std::lock_guard lock(m_mutex);
            for (auto it = m_free.begin(); it != m_free.end();) {
                if (it->lastUse < before) {
                    expired.engines.push_back(it->lease);
                    it = m_free.erase(it);
                    --m_open;
                } else {
                    ++it;
                }
            }
            expired.last = m_open == 0;
        }
        if (!expired.engines.empty())
            m_freed.notify_all();
        return expired;
    }

    // Closes the engines takeExpired() took; after the last one, the
    // dictionaries the engines shared go as well.
    static void closeExpired(const Expired &expired)
    {
        if (expired.engines.empty())
            return;
        // Each engine's model and the buffers of its readings are in the
        // heap of the worker that made or used them.
        ProcessMemory::giveBackWhileFreeing([&] {
            for (const Lease &lease : expired.engines)
                lease.module->closeLineReader(lease.reader);
            // An engine made meanwhile keeps what it uses.
            if (expired.last)
                expired.engines.front().module->forget();
        });
    }

    // Whether close() came, with `error` then saying so.
    bool closed(QString &error) const
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            error = closedError();
        return m_closed;
    }

    // Lends no engine any more; the waiting workers give up.
    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_freed.notify_all();
    }

    int open() const
    {
        const std::lock_guard lock(m_mutex);
        return m_open;
    }
    int capacity() const { return m_capacity; }

private:
    static QString closedError() { return QStringLiteral("Text recognition has stopped: the program is quitting"); }

    struct Free {
        Lease lease;
        Clock::time_point lastUse;
    };

    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<Free> m_free;
    // Free and lent.
    int m_open = 0;
    bool m_closed = false;
};

namespace {

struct Layout {
    QImage gray;
    std::vector<TextLineFinder::Line> lines;
    std::vector<QRect> dividers;
    // The height of most lines of text: short ones are read as that tall.
    int usualHeight = 0;
};

struct LineReading {
    std::optional<RecognizedLine> line;
    QString error;
};

struct WordsRead {
    QList<RecognizedWord> words;
    int left = 0;
    double scale = 1;
    // The words to keep: those whose middle lies between these columns.
    int keepFrom = INT_MIN;
    int keepUntil = INT_MAX;
};

// The nearest line of letters beside line `index` on its baseline, right of
// it first (the next cell of a table's row), not further than a few line
// heights away.
std::optional<std::size_t> besideOnBaseline(const Layout &layout, std::size_t index)
{
    const TextLineFinder::Line &line = layout.lines[index];
    const int reach = 12 * std::max(layout.usualHeight, line.box.height());
    std::optional<std::size_t> best;
    int bestDistance = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLineFinder::Line &other = layout.lines[i];
        if (i == index || !other.signs.isEmpty() || other.box.height() * 4 < layout.usualHeight * 3
            || std::abs(other.baseline - line.baseline) > std::max(2, layout.usualHeight / 5))
            continue;
        const bool right = other.box.left() > line.box.right();
        const int gap = right ? other.box.left() - line.box.right() : line.box.left() - other.box.right();
        if (gap < 0 || gap > reach)
            continue;
        // Lines on the left count as further off.
        const int distance = right ? gap : gap + reach;
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

LineReading readLine(
    const Layout &layout, std::size_t index, TesseractEngines &engines, const EngineSetup &setup, bool accurate)
{
    const TextLineFinder::Line &line = layout.lines[index];
    // Marks alone are read from their shapes: a reader takes them for
    // letters.
    if (!line.signs.isEmpty())
        return {RecognizedLine {line.signs, signsConfidence, line.box,
                    {{line.signs, line.box.left(), line.box.right()}}, line.baseline},
            {}};
    WordsRead words;
    // A line of operators alone ("<=", "!=" in a table's cell) is a third
    // the height of the text around it, and by itself a reader takes its
    // signs for letters ("—" for ">="). Read with the line beside it on its
    // baseline (the next cell), within the height of that line, it comes
    // back right; only its own words are kept. Without a line beside it, it
    // is read as tall as the lines around it.
    const bool small = line.box.height() * 4 < layout.usualHeight * 3;
    const std::optional<std::size_t> partner = small ? besideOnBaseline(layout, index) : std::nullopt;
    QImage image;
    int height = line.box.height();
    if (partner) {
        std::vector<TextLineFinder::Line> lines = layout.lines;
        lines[index].box = line.box.united(lines[*partner].box);
        lines.erase(lines.begin() + std::ptrdiff_t(*partner));
        const std::size_t joined = *partner < index ? index - 1 : index;
        image = TextLineFinder::lineImage(layout.gray, lines, joined, accurate, &words.left);
        height = lines[joined].box.height();
        const QRect &other = layout.lines[*partner].box;
        words.keepFrom = other.left() < line.box.left() ? (other.right() + line.box.left()) / 2 : INT_MIN;
        words.keepUntil = other.left() > line.box.left() ? (line.box.right() + other.left()) / 2 : INT_MAX;
    } else {
        const int leastHeight = small ? layout.usualHeight : 0;
        image = TextLineFinder::lineImage(layout.gray, layout.lines, index, accurate, &words.left, leastHeight);
        height = std::max(height, leastHeight);
    }
    if (accurate && height < enlargeUnder) {
        words.scale = double(enlargedHeight) / height;
        image = image.scaled(int(std::lround(image.width() * words.scale)),
            int(std::lround(image.height() * words.scale)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QString error;
    const std::optional<TesseractEngines::Lease> lease = engines.acquire(setup, error);
    if (!lease)
        return {std::nullopt, error};
    float confidence = 0;
    QString read;
    // The engine now and then finds no line in a plain one (a bold "Name"
    // alone, enlarged three and a half times) and reads nothing: that line
    // is then read whole as it is.
    for (const int whole : {0, 1}) {
        words.words.clear();
        char *text = lease->module->readLine(
            lease->reader, image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 96, whole,
            &confidence,
            [](void *context, const char *utf8, int left, int right) {
                auto *read = static_cast<WordsRead *>(context);
                const QString word = QString::fromUtf8(utf8).trimmed();
                const int first = read->left + int(std::lround(left / read->scale));
                const int last = read->left + int(std::lround(right / read->scale));
                const int middle = (first + last) / 2;
                if (!word.isEmpty() && middle >= read->keepFrom && middle <= read->keepUntil)
                    read->words.append({word, first, last});
            },
            &words);
        read = text ? QString::fromUtf8(text).trimmed() : QString();
        lease->module->free(text);
        // Of a line read with the one beside it, its own words.
        if (partner) {
            QStringList own;
            for (const RecognizedWord &word : words.words)
                own << word.text;
            read = own.join(u' ');
        }
        if (!read.isEmpty())
            break;
    }
    engines.release(*lease);
    if (read.isEmpty()) {
        qCDebug(
            lcPlatform, "Text recognition read nothing of a line of %dx%d pixels", line.box.width(), line.box.height());
        return {};
    }
    return {
        RecognizedLine {read, std::clamp(confidence / 100.0f, 0.0f, 1.0f), line.box, words.words, line.baseline}, {}};
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(int workers, QString dataPath, std::chrono::milliseconds idleExpiry)
    : m_dataPath(dataPath.isEmpty() ? defaultDataPath() : std::move(dataPath))
    , m_workers(std::make_unique<QThreadPool>())
    , m_engines(std::make_shared<TesseractEngines>(
          workers > 0 ? workers : std::clamp(QThread::idealThreadCount(), 1, mostEngines)))
    , m_idleExpiry(idleExpiry)
    , m_idle(std::make_unique<QTimer>())
{
    m_workers->setMaxThreadCount(m_engines->capacity());
    m_idle->setSingleShot(true);
    m_idle->setInterval(m_idleExpiry);
    QObject::connect(m_idle.get(), &QTimer::timeout, [this] { expireIdleEngines(); });
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    finish();
}

void TesseractTextRecognizer::finish()
{
    m_idle->stop();
    m_engines->close();
    m_workers->waitForDone();
}

QString TesseractTextRecognizer::defaultDataPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSDATA_PREFIX");
    return fromEnvironment.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : fromEnvironment;
}

QStringList TesseractTextRecognizer::supportedLanguages() const
{
    QStringList tags;
    for (const QString &name : TesseractLanguages::installed(m_dataPath)) {
        if (const auto tag = TesseractLanguages::tag(name); tag && !tags.contains(*tag))
            tags.append(*tag);
    }
    return tags;
}

int TesseractTextRecognizer::engineCount() const
{
    return m_engines->open();
}

int TesseractTextRecognizer::engineCapacity() const
{
    return m_engines->capacity();
}

QString TesseractTextRecognizer::engineLanguages(const QStringList &tags) const
{
    const QStringList installed = TesseractLanguages::installed(m_dataPath);
    QStringList names;
    for (const QString &tag : tags) {
        const std::optional<QString> name = TesseractLanguages::dataName(tag);
        if (!name || !installed.contains(*name)) {
            qCInfo(lcPlatform, "Text recognition: no data for language %s, skipping it", qUtf8Printable(tag));
            continue;
        }
        if (!names.contains(*name))
            names.append(*name);
    }
    if (names.isEmpty() && !installed.isEmpty()) {
        qCInfo(lcPlatform, "Text recognition: none of the languages asked for has data, using %s",
            qUtf8Printable(installed.first()));
        names.append(installed.first());
    }
    if (names.isEmpty())
        throw PlatformError(QStringLiteral("No text recognition data is installed in %1").arg(m_dataPath));
    return names.join(QLatin1Char('+'));
}

void TesseractTextRecognizer::prepare(TextRecognitionRequest request)
{
    EngineSetup setup;
    try {
        setup = {m_dataPath, engineLanguages(request.languages), request.languageCorrection};
    } catch (const PlatformError &) {
        return;
    }
    // One engine per worker, so that the first recognition reads as many
    // lines at once as later ones; each made on a worker while the others
    // are made on theirs.
    for (int i = 0; i < m_engines->capacity(); ++i) {
        m_workers->start([engines = m_engines, setup] {
            QString error;
            if (const auto lease = engines->acquire(setup, error))
                engines->release(*lease);
        });
    }
    m_idle->start();
}

QCoro::Task<TextReading> TesseractTextRecognizer::recognize(
    QImage image, TextRecognitionRequest request)
{
    // Without the module nothing is read, and the caller hears it whatever
    // the picture holds, not only when it has lines to read.
    QString missing;
    if (!TextEngines::load(&missing))
        throw PlatformError(missing);
    const EngineSetup setup {m_dataPath, engineLanguages(request.languages), request.languageCorrection};
    const bool accurate = request.effort == TextRecognitionRequest::Effort::accurate;

    auto layout = std::make_shared<Layout>();
    QFuture<void> layingOut = QtConcurrent::run(m_workers.get(), [layout, image = std::move(image)] {
        layout->gray = TextLineFinder::grayImage(image);
        layout->lines = TextLineFinder::findLines(layout->gray, &layout->gray, &layout->dividers);
        std::vector<int> heights;
        for (const TextLineFinder::Line &line : layout->lines) {
            if (line.signs.isEmpty())
                heights.push_back(line.box.height());
        }
        if (!heights.empty()) {
            const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
            std::nth_element(heights.begin(), middle, heights.end());
            layout->usualHeight = *middle;
        }
    });
    co_await layingOut;

    auto readings = std::make_shared<std::vector<LineReading>>(layout->lines.size());
    std::vector<std::size_t> indexes(layout->lines.size());
    std::iota(indexes.begin(), indexes.end(), std::size_t(0));
    QFuture<void> reading = QtConcurrent::map(
        m_workers.get(), indexes, [layout, readings, engines = m_engines, setup, accurate](std::size_t i) {
            (*readings)[i] = readLine(*layout, i, *engines, setup, accurate);
        });
    co_await reading;
    m_idle->start();

    TextReading read;
    for (LineReading &r : *readings) {
        if (!r.error.isEmpty())
            throw PlatformError(r.error);
        if (r.line)
            read.lines.push_back(std::move(*r.line));
    }
    read.dividers = std::move(layout->dividers);
    co_return read;
}

void TesseractTextRecognizer::expireIdleEngines()
{
    TesseractEngines::Expired expired
        = m_engines->takeExpired(Clock::now() - m_idleExpiry + std::chrono::milliseconds(100));
    if (!expired.last)
        m_idle->start();
    if (expired.engines.empty() && !expired.last)
        return;
    // Closing them frees their memory page by page: tens of milliseconds
    // the main thread would not answer in.
    m_workers->start([expired = std::move(expired)] {
        TesseractEngines::closeExpired(expired);
        if (!expired.last)
            return;
        // Closing the engines gave back the free ends of the workers' heaps;
        // the free blocks within the heaps, and the engines' code, would
        // stay resident for as long as the program runs.
        ProcessMemory::giveBackFreeMemory();
        const qint64 released = TextEngines::giveBackPages();
        qCDebug(
            lcPlatform, "Text engines closed; %lld KiB of their libraries let go", static_cast<long long>(released));
    });
}

} // namespace framelark
