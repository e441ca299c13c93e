#pragma once

#include <QString>

namespace framelark {

// At most one selection overlay (region selector or window picker) is open in
// the process: both take the pointer and the keyboard, and a second one would
// steal them from the first and leave it waiting forever.
class OverlaySession
{
public:
    // Claims the overlay slot for `owner`; false while another one holds it.
    static bool tryBegin(const QString &owner);
    static void end();
    static bool isOpen();
    // Who holds the slot now (empty when free).
    static QString owner();
};

} // namespace framelark
