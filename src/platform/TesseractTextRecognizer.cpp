#include "platform/TesseractTextRecognizer.h"

#include "platform/PlatformError.h"
#include "platform/PlatformLogging.h"
#include "platform/TesseractLanguages.h"
#include "imaging/TextLineFinder.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <tesseract/baseapi.h>

#include <omp.h>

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
    tesseract::TessBaseAPI *get(const EngineSetup &setup, QString &error)
    {
        if (m_api && m_setup == setup)
            return m_api.get();
        m_api.reset();
        // The engine parallelises inside a line with OpenMP; the lines are
        // read in parallel already, and nested teams only spin and fight for
        // the cores (a loaded machine slows down a hundredfold).
        omp_set_max_active_levels(0);
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // Without its language model the line reader spells what it sees
        // rather than the nearest word; warnings go nowhere.
        const std::vector<std::string> names {"lstm_use_matrix", "debug_file"};
        const std::vector<std::string> values {setup.languageCorrection ? "1" : "0", "/dev/null"};
        const QByteArray path = setup.dataPath.toLocal8Bit();
        const QByteArray languages = setup.languages.toLatin1();
        if (api->Init(path.constData(), languages.constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                false)
            != 0) {
            error = QStringLiteral("The text recognition engine could not load its data for %1").arg(setup.languages);
            return nullptr;
        }
        api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        m_api = std::move(api);
        m_setup = setup;
        return m_api.get();
    }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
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
    tesseract::TessBaseAPI *api = threadEngine.get(setup, error);
    if (!api)
        return {std::nullopt, error};
    const TextLineFinder::Line &line = layout.lines[index];
    // Read at the size it was drawn: an enlarged line only makes the reader's
    // network run over more columns (see TextLineFinder::lineImage).
    const QImage image = TextLineFinder::lineImage(layout.gray, layout.lines, index, accurate);
    api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    api->SetSourceResolution(96);
    if (api->Recognize(nullptr) != 0)
        return {};
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it)
        return {};
    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
    const QString trimmed = text ? QString::fromUtf8(text.get()).trimmed() : QString();
    if (trimmed.isEmpty())
        return {};
    const float confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
    return {RecognizedLine {trimmed, confidence, line.box}, {}};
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
