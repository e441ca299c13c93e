#include "platform/engines/TextEnginesAbi.h"

#include <tesseract/baseapi.h>

#include <omp.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct FramelarkLineReader {
    tesseract::TessBaseAPI api;
};

namespace {

// The engine parallelises inside a line with OpenMP; the lines are read in
// parallel already, and nested teams only spin and fight for the cores (a
// loaded machine slows down a hundredfold). The limit holds on the thread
// that sets it alone, and an engine made on one worker reads on any other.
void readOnThisThreadAlone()
{
    omp_set_max_active_levels(0);
}

} // namespace

extern "C" __attribute__((visibility("default"))) FramelarkLineReader *framelark_line_reader_open(
    const char *dataPath, const char *languages, int languageCorrection)
{
    try {
        readOnThisThreadAlone();
        auto reader = std::make_unique<FramelarkLineReader>();
        // Without its language model the line reader spells what it sees
        // rather than the nearest word; warnings go nowhere.
        const std::vector<std::string> names {"lstm_use_matrix", "debug_file"};
        const std::vector<std::string> values {languageCorrection ? "1" : "0", "/dev/null"};
        if (reader->api.Init(dataPath, languages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
            return nullptr;
        reader->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        return reader.release();
    } catch (...) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void framelark_line_reader_close(FramelarkLineReader *reader)
{
    delete reader;
}

extern "C" __attribute__((visibility("default"))) char *framelark_line_reader_read(FramelarkLineReader *reader,
    const unsigned char *pixels, int width, int height, int bytesPerLine, int resolution, int whole, float *confidence,
    FramelarkWordFound word, void *context)
{
    try {
        readOnThisThreadAlone();
        tesseract::TessBaseAPI &api = reader->api;
        api.SetPageSegMode(whole ? tesseract::PSM_RAW_LINE : tesseract::PSM_SINGLE_LINE);
        api.SetImage(pixels, width, height, 1, bytesPerLine);
        api.SetSourceResolution(resolution);
        if (api.Recognize(nullptr) != 0)
            return nullptr;
        const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (!it)
            return nullptr;
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!text)
            return nullptr;
        *confidence = it->Confidence(tesseract::RIL_TEXTLINE);
        if (word) {
            const std::unique_ptr<tesseract::ResultIterator> words(api.GetIterator());
            if (words) do {
                const std::unique_ptr<char[]> wordText(words->GetUTF8Text(tesseract::RIL_WORD));
                int left = 0;
                int top = 0;
                int right = 0;
                int bottom = 0;
                if (wordText && words->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                    word(context, wordText.get(), left, right - 1);
            } while (words->Next(tesseract::RIL_WORD));
        }
        // Handed over in memory of the C allocator, which the caller frees
        // through this module.
        return strdup(text.get());
    } catch (...) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void framelark_engines_free(void *memory)
{
    std::free(memory);
}

extern "C" __attribute__((visibility("default"))) void framelark_engines_forget()
{
    tesseract::TessBaseAPI::ClearPersistentCache();
}
