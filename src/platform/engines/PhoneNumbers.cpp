/*
 * Finds the valid phone numbers in a UTF-8 text with libphonenumber behind a plain C entry point,
 * reporting each match to a callback and turning any exception into -1.
 */
#include "platform/engines/TextEnginesAbi.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <string>

extern "C" __attribute__((visibility("default"))) int framelark_find_phone_numbers(
    const char *utf8, const char *region, int maxTries, FramelarkPhoneNumberFound found, void *context)
{
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    try {
        // The text is copied into a std::string; VALID keeps only numbers the library deems valid.
        PhoneNumberMatcher matcher(
            *PhoneNumberUtil::GetInstance(), std::string(utf8), region, PhoneNumberMatcher::VALID, maxTries);
        PhoneNumberMatch match;
        // Start and length are byte offsets into the UTF-8 text.
        while (matcher.HasNext() && matcher.Next(&match))
            found(context, match.start(), match.length());
        return 0;
    } catch (...) {
        return -1;
    }
}
