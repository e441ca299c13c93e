#pragma once

#include "editor/interaction/EditorViewModel.h"
#include "ocr/PiiDetectionService.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// What the tests of automatic redaction share: the reader and the detection
// they redact with, an editor to redact in, and the check that a region
// covers the pixels of its line.
namespace framelark::test::redaction {

// Phone numbers as written in the United States, and international ones.
inline const PiiDetectionService &detection()
{
    static const PiiDetectionService service(QStringList {"US"});
    return service;
}

// One recogniser for the program; two workers leave cores to the tests that
// run beside this one.
inline TesseractTextRecognizer &tesseract()
{
    // Never destroyed: the engines it keeps open would be closed after the
    // exit has torn their library down (the library was loaded later).
    static auto *instance = new TesseractTextRecognizer(2);
    return *instance;
}

// Tesseract on a busy machine takes its time; the tests wait for the end,
// never for a clock.
constexpr int readingTimeoutMs = 180'000;

inline std::string text(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

inline QRectF rectF(const Rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// Whether a region covers pixels, up to the rounding of its way through
// normalised boxes.
inline testing::AssertionResult covers(const Rect &region, const QRect &pixels)
{
    const QRectF area = rectF(region).adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    if (area.contains(QRectF(pixels)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << text(rectF(region)) << " leaves out some of " << text(pixels);
}

// An editor on a document of `image`, redacting with `recognizer`.
struct Editor {
    explicit Editor(const QImage &image, TextRecognizer &recognizer)
        : store(EditorState::fromImage(image, {}))
    {
        viewModel->setAutoRedactServices({&recognizer, &detection()});
    }

    bool redact()
    {
        viewModel->dispatch(EditorActions::AutoRedactPii {});
        return waitUntil([&] { return !viewModel->isAutoRedacting(); }, readingTimeoutMs);
    }

    const QList<EffectAnnotation> &effects() const { return store.state().list<EffectAnnotation>(); }

    PluginRegistry registry;
    EditorStateManager store;
    std::unique_ptr<EditorViewModel> viewModel = std::make_unique<EditorViewModel>(store, registry);
};

} // namespace framelark::test::redaction
