#include "app/AppState.h"

namespace framelark {

AppState &AppState::shared()
{
    static AppState *instance = new AppState;
    return *instance;
}

void AppState::setCapturing(bool value)
{
    if (m_isCapturing == value)
        return;
    m_isCapturing = value;
    emit isCapturingChanged(value);
}

} // namespace framelark
