#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace framelark {

// Turns SIGTERM (what the session or a service manager sends to end the
// program), SIGINT (Ctrl+C in the terminal it was started from) and SIGHUP
// (that terminal closing) into a call on the main thread, through a pipe the
// signal handler writes one byte into. A signal ignored when the program
// started (nohup, a job in the background) stays ignored. One instance at a
// time; the previous handlers come back when it goes.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(std::function<void()> onSignal, QObject *parent = nullptr);
    ~TerminationSignal() override;

    bool isInstalled() const { return m_installed; }

private:
    void readSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace framelark
