#pragma once

#include "platform/TextRecognizer.h"

#include <chrono>
#include <memory>

class QThreadPool;
class QTimer;

namespace framelark {

class TesseractEngines;

// Text recognition with Tesseract's line reader (LSTM). The lines are found
// first (see TextLineFinder), then read in parallel on workers of the
// recogniser's own. The engines that read them are few (each costs memory
// and a tenth of a second to make), made when first needed or when a
// recognition is announced (prepare), lent to one worker at a time, and
// closed after a while without use; they outlive the workers that made
// them.
class TesseractTextRecognizer : public TextRecognizer
{
public:
    // How long an engine stays unused before it is closed, and the memory it
    // took goes back to the system. A text capture announces itself at its
    // hot key (prepare), so engines made again then are ready by the time
    // the region is dragged out; a tray program that kept them would hold
    // 60 to 90 MB for a capture that may never come.
    static constexpr std::chrono::milliseconds defaultIdleExpiry {30'000};

    // `workers`: how many lines are read at once, and so how many engines
    // there are at most (0: one per core, at most four). `dataPath`: the
    // tessdata folder (empty: TESSDATA_PREFIX when set, otherwise the
    // system's). `idleExpiry`: how long an engine stays unused.
    explicit TesseractTextRecognizer(
        int workers = 0, QString dataPath = {}, std::chrono::milliseconds idleExpiry = defaultIdleExpiry);
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer &) = delete;
    TesseractTextRecognizer &operator=(const TesseractTextRecognizer &) = delete;

    QCoro::Task<TextReading> recognize(QImage image, TextRecognitionRequest request) override;
    QStringList supportedLanguages() const override;
    // Makes the engines a recognition like `request` needs, in the
    // background; nothing when they are there already, or when the request
    // cannot be read at all (recognize then says why).
    void prepare(TextRecognitionRequest request) override;

    // Loads, makes and reads nothing any more, and waits for the workers to
    // end what they are doing. The process's exit tears down what they use
    // (Qt's logging, the engines' libraries and their settings tables) while
    // a worker left running there still writes into it: a heap corrupted on
    // the way out. Recognitions asked for afterwards fail.
    void finish();

    // How many engines are open (made and not yet closed).
    int engineCount() const;
    // The most engines there may be.
    int engineCapacity() const;

    static QString defaultDataPath();

private:
    // "eng+vie" for the request's tags that have data here.
    QString engineLanguages(const QStringList &tags) const;
    // Closes the engines idle for the expiry time, and waits for the others.
    void expireIdleEngines();

    QString m_dataPath;
    std::unique_ptr<QThreadPool> m_workers;
    std::shared_ptr<TesseractEngines> m_engines;
    std::chrono::milliseconds m_idleExpiry;
    std::unique_ptr<QTimer> m_idle;
};

} // namespace framelark
