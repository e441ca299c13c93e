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

    enum class Answer { taken, refused, none };

    // The longest request, in bytes of UTF-8 without its line end.
    static constexpr qsizetype maxRequestBytes = 256;
    // How long a connection may take to say its request.
    static constexpr int requestTimeoutMs = 2000;
    // Connections served at once; more are closed as they come.
    static constexpr int maxConnections = 16;

    // $XDG_RUNTIME_DIR/Framelark.socket, beside the lock of the running
    // program.
    static QString defaultSocketPath();

    explicit InstanceChannel(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Listens and asks `handler` about each request. Only the running program
    // (the one holding the lock) listens: a socket an earlier run left behind
    // is replaced. False when the socket cannot be made.
    bool listen(Handler handler);

    // Hands `request` to the running program, waiting up to `timeoutMs` in
    // all for it to listen (it may still be starting) and answer.
    static Answer send(const QString &request, int timeoutMs = 10000, const QString &socketPath = defaultSocketPath());

private:
    void takeConnections();
    void readRequest(QLocalSocket *socket);
    void answer(QLocalSocket *socket, bool taken);

    QString m_socketPath;
    Handler m_handler;
    QPointer<QLocalServer> m_server;
    int m_connections = 0;
};

} // namespace framelark
