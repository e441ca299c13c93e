#pragma once

#include "platform/PlatformError.h"
#include "platform/TextRecognizer.h"

#include <QObject>

#include <qcorosignal.h>

#include <optional>

namespace framelark {

// A recogniser that answers what the test put in `lines` and `dividers`, or throws
// `failure`. With `held` set, each recognition waits until release().
class FakeTextRecognizer : public QObject, public TextRecognizer
{
    Q_OBJECT
public:
    QCoro::Task<TextReading> recognize(QImage image, TextRecognitionRequest request) override
    {
        images.append(image);
        requests.append(request);
        ++running;
        if (held) {
            auto released = qCoro(this, &FakeTextRecognizer::released);
            co_await released;
        }
        --running;
        if (failure)
            throw PlatformError(*failure);
        co_return TextReading {lines, dividers};
    }

    QStringList supportedLanguages() const override { return languages; }

    void release() { emit released(); }

    std::vector<RecognizedLine> lines;
    std::vector<QRect> dividers;
    std::optional<QString> failure;
    bool held = false;
    int running = 0;
    QList<QImage> images;
    QList<TextRecognitionRequest> requests;
    QStringList languages {QStringLiteral("en-US")};

signals:
    void released();
};

} // namespace framelark
