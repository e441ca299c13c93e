#include "platform/TesseractTextRecognizer.h"

#include "platform/PlatformError.h"
#include "platform/PlatformLogging.h"
#include "platform/TesseractLanguages.h"
#include "platform/TextEngines.h"
#include "imaging/TextLineFinder.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <memory>
#include <numeric>

namespace framelark {

namespace {

constexpr int idleWorkerMs = 60'000;

struct EngineSetup {
    QString dataPath;
    QString languages;
    bool languageCorrection = true;

    bool operator==(const EngineSetup &) const = default;
};

// The engine of the current worker thread, made on first use and kept while
// the thread lives; remade when a recognition asks for other languages.
class ThreadEngine
{
public:
    ~ThreadEngine() { reset(); }

    FramelarkLineReader *get(const EngineSetup &setup, const TextEngines *&engines, QString &error)
    {
        engines = TextEngines::load(&error);
        if (!engines)
            return nullptr;
        if (m_reader && m_setup == setup)
            return m_reader;
        reset();
        const QByteArray path = setup.dataPath.toLocal8Bit();
        const QByteArray languages = setup.languages.toLatin1();
        m_reader = engines->openLineReader(path.constData(), languages.constData(), setup.languageCorrection);
        if (!m_reader) {
            error = QStringLiteral("The text recognition engine could not load its data for %1").arg(setup.languages);
            return nullptr;
        }
        m_engines = engines;
        m_setup = setup;
        return m_reader;
    }

private:
    void reset()
    {
        if (m_reader)
            m_engines->closeLineReader(m_reader);
        m_reader = nullptr;
    }

    FramelarkLineReader *m_reader = nullptr;
    const TextEngines *m_engines = nullptr;
    EngineSetup m_setup;
};

thread_local ThreadEngine threadEngine;

struct Layout {
    QImage gray;
    std::vector<TextLineFinder::Line> lines;
};

struct LineReading {
    std::optional<RecognizedLine> line;
    QString error;
};

LineReading readLine(const Layout &layout, std::size_t index, const EngineSetup &setup, bool accurate)
{
    QString error;
    const TextEngines *engines = nullptr;
    FramelarkLineReader *reader = threadEngine.get(setup, engines, error);
    if (!reader)
        return {std::nullopt, error};
    const TextLineFinder::Line &line = layout.lines[index];
    // Read at the size it was drawn: an enlarged line only makes the reader's
    // network run over more columns (see TextLineFinder::lineImage).
    const QImage image = TextLineFinder::lineImage(layout.gray, layout.lines, index, accurate);
    float confidence = 0;
    char *text = engines->readLine(
        reader, image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 96, &confidence);
    const QString trimmed = text ? QString::fromUtf8(text).trimmed() : QString();
    engines->free(text);
    if (trimmed.isEmpty())
        return {};
    return {RecognizedLine {trimmed, std::clamp(confidence / 100.0f, 0.0f, 1.0f), line.box}, {}};
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(int workers, QString dataPath)
    : m_dataPath(dataPath.isEmpty() ? defaultDataPath() : std::move(dataPath))
    , m_workers(std::make_unique<QThreadPool>())
{
    m_workers->setMaxThreadCount(workers > 0 ? workers : std::max(1, QThread::idealThreadCount()));
    m_workers->setExpiryTimeout(idleWorkerMs);
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    m_workers->waitForDone();
}

TesseractTextRecognizer &TesseractTextRecognizer::shared()
{
    static auto *instance = new TesseractTextRecognizer;
    return *instance;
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

QCoro::Task<std::vector<RecognizedLine>> TesseractTextRecognizer::recognize(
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
        layout->lines = TextLineFinder::findLines(layout->gray);
    });
    co_await layingOut;

    auto readings = std::make_shared<std::vector<LineReading>>(layout->lines.size());
    std::vector<std::size_t> indexes(layout->lines.size());
    std::iota(indexes.begin(), indexes.end(), std::size_t(0));
    QFuture<void> reading = QtConcurrent::map(m_workers.get(), indexes,
        [layout, readings, setup, accurate](std::size_t i) { (*readings)[i] = readLine(*layout, i, setup, accurate); });
    co_await reading;

    std::vector<RecognizedLine> lines;
    for (LineReading &r : *readings) {
        if (!r.error.isEmpty())
            throw PlatformError(r.error);
        if (r.line)
            lines.push_back(std::move(*r.line));
    }
    co_return lines;
}

} // namespace framelark
