/*
 * Holds the capture flag, signalling only when its value really changes.
 */
#include "app/AppState.h"

namespace framelark {

void AppState::setCapturing(bool value)
{
    if (m_isCapturing == value)
        return;
    m_isCapturing = value;
    emit isCapturingChanged(value);
}

} // namespace framelark
