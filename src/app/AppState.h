#pragma once

#include <QObject>

namespace framelark {

// Application-wide state shared with the tray menu. The capture items follow
// their own view model's busy flag, so nothing sets `isCapturing` today.
class AppState : public QObject
{
    Q_OBJECT
public:
    bool isCapturing() const { return m_isCapturing; }
    void setCapturing(bool value);

signals:
    void isCapturingChanged(bool isCapturing);

private:
    bool m_isCapturing = false;
};

} // namespace framelark
