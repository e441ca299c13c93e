#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace framelark {

// Requests from a later start to the running program: the running program
// listens on a socket in the user's runtime folder, and a later start hands
// its request there as one short line and leaves once it is answered.
//
// The channel is the program's own, apart from the session bus its
// notifications and the desktop's services use. Whatever another process
// sends it (a line of megabytes, endless connections, a connection that
// never says anything), the program reads a few hundred bytes of each
// connection for two seconds at most, and answers a line that is too long
// by refusing it.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    // Whether the running program takes a request, told at once. The work
    // the request asks for comes after the answer.
    using Handler = std::function<bool(const QString &request)>;

    // `quitting`: the running program is quitting, and a start runs once it
    // has ended.
    enum class Answer { taken, refused, quitting, none };

    // The longest request, in bytes of UTF-8 without its line end.
    static constexpr qsizetype maxRequestBytes = 256;
    // How long a connection may take to say its request.
    static constexpr int requestTimeoutMs = 2000;
    // Connections served at once; more are closed as they come.
    static constexpr int maxConnections = 16;

    // Framelark.socket in the runtime folder (see runtimeFolder()), beside
    // the lock of the running program.
    static QString defaultSocketPath();

    explicit InstanceChannel(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Listens and asks `handler` about each request. Only the running program
    // (the one holding the lock) listens: a socket an earlier run left behind,
    // which nobody listens on, is replaced; anything else at the path (a file,
    // a FIFO, a folder, a link, another program's socket) is left as it is.
    // False when the socket cannot be made; listenError() says why.
    bool listen(Handler handler);
    QString listenError() const { return m_listenError; }

    // From now on every request is answered `quitting`, unasked.
    void setQuitting() { m_quitting = true; }

    // Hands `request` to the running program, waiting up to `timeoutMs` in
    // all for it to listen (it may still be starting) and answer. `giveUp`,
    // asked between the tries, ends the wait with `none` (the program that
    // was to answer has ended meanwhile). Something other than a socket at
    // the path answers `none` at once.
    static Answer send(const QString &request, int timeoutMs = 10000, const QString &socketPath = defaultSocketPath(),
        const std::function<bool()> &giveUp = {});

private:
    void takeConnections();
    void readRequest(QLocalSocket *socket);
    void answer(QLocalSocket *socket, const QByteArray &reply);

    QString m_socketPath;
    QString m_listenError;
    bool m_quitting = false;
    Handler m_handler;
    QPointer<QLocalServer> m_server;
    int m_connections = 0;
};

} // namespace framelark
