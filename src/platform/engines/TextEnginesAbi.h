#pragma once

// The entry points of the text engines module: the text recognition engine
// and the phone number matcher, with the libraries they bring (about fifty,
// 10 MB of a process's resident memory), loaded only when text is first read
// or searched. Plain C, so that no exception or library type crosses it.

#ifdef __cplusplus
extern "C" {
#endif

// A line reader: one engine for one thread at a time.
typedef struct FramelarkLineReader FramelarkLineReader;

// Opens an engine on `dataPath` for `languages` ("eng+vie"); null when its
// data can't be loaded.
typedef FramelarkLineReader *(*FramelarkLineReaderOpen)(
    const char *dataPath, const char *languages, int languageCorrection);
typedef void (*FramelarkLineReaderClose)(FramelarkLineReader *reader);
// Called once per word of a line read, left to right, with its UTF-8 text
// and its first and last column of pixels.
typedef void (*FramelarkWordFound)(void *context, const char *utf8, int left, int right);
// Reads one line of 8-bit gray pixels at `resolution` pixels per inch: its
// text in UTF-8 (to be given back with FramelarkEnginesFree) and confidence
// (0-100), or null when the engine read nothing; `word` (when not null)
// hears of each word. With `whole`, the picture is read as one line as it
// is, without the engine first looking for the line in it (which, now and
// then, finds none in a plain line of text and reads nothing).
typedef char *(*FramelarkLineReaderRead)(FramelarkLineReader *reader, const unsigned char *pixels, int width,
    int height, int bytesPerLine, int resolution, int whole, float *confidence, FramelarkWordFound word, void *context);
typedef void (*FramelarkEnginesFree)(void *memory);
// Lets go of what the engines share and keep for the next one made (the
// dictionaries of their languages), as far as no open engine uses it.
typedef void (*FramelarkEnginesForget)(void);

// Called once per phone number found, with its UTF-8 byte range.
typedef void (*FramelarkPhoneNumberFound)(void *context, int start, int length);
// Finds the valid phone numbers of `utf8`: international ones anywhere,
// national ones of `region` ("US"; "ZZ" for none), trying at most
// `maxTries` candidates. 0 on success.
typedef int (*FramelarkFindPhoneNumbers)(
    const char *utf8, const char *region, int maxTries, FramelarkPhoneNumberFound found, void *context);

#ifdef __cplusplus
}
#endif
