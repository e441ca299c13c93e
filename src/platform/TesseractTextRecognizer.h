#pragma once

#include "platform/TextRecognizer.h"

#include <memory>

class QThreadPool;

namespace framelark {

// Text recognition with Tesseract's line reader (LSTM). The lines are found
// first (see TextLineFinder), then read in parallel, one engine per worker
// thread; an engine is never shared between threads. Idle workers end after
// a minute, and their engines with them.
class TesseractTextRecognizer : public TextRecognizer
{
public:
    // `workers`: how many lines are read at once (0: one per core).
    // `dataPath`: the tessdata folder (empty: TESSDATA_PREFIX when set,
    // otherwise the system's).
    explicit TesseractTextRecognizer(int workers = 0, QString dataPath = {});
    ~TesseractTextRecognizer() override;
    // The process's recogniser, shared by every reader of text so that the
    // engines on its workers serve them all. Never destroyed: a recognition
    // may still run when the process ends.
    static TesseractTextRecognizer &shared();
    TesseractTextRecognizer(const TesseractTextRecognizer &) = delete;
    TesseractTextRecognizer &operator=(const TesseractTextRecognizer &) = delete;

    QCoro::Task<std::vector<RecognizedLine>> recognize(QImage image, TextRecognitionRequest request) override;
    QStringList supportedLanguages() const override;

    static QString defaultDataPath();

private:
    // "eng+vie" for the request's tags that have data here.
    QString engineLanguages(const QStringList &tags) const;

    QString m_dataPath;
    std::unique_ptr<QThreadPool> m_workers;
};

} // namespace framelark
