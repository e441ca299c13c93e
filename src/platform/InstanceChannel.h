#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace framelark {

// Requests from a later start to the running program, over the session bus:
// the running program listens under a well-known name, and a later start
// hands its request there and leaves.
class InstanceChannel : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.framelark.Framelark")
public:
    using Handler = std::function<void(const QString &request)>;

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Takes the name and passes each request to `handler`. False without a
    // session bus or when the name is taken.
    bool listen(Handler handler);

    // Hands `request` to the running program, waiting up to `timeoutMs` for
    // it to listen (it may still be starting). Needs a QCoreApplication.
    static bool send(const QString &request, int timeoutMs = 10000);

public slots:
    // The request as the bus delivers it.
    Q_SCRIPTABLE void Open(const QString &request);

private:
    Handler m_handler;
    bool m_listening = false;
};

} // namespace framelark
