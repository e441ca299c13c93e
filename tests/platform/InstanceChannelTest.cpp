#include "platform/InstanceChannel.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFuture>
#include <QLocalSocket>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace framelark;
using framelark::test::waitUntil;

namespace {

QString socketPath()
{
    return test::testTempDir() + QStringLiteral("/channel-test.socket");
}

// A later start, on a thread of its own: it waits for its answer while this
// thread's event loop serves the channel.
QFuture<InstanceChannel::Answer> laterStart(const QString &request, int timeoutMs = 10000)
{
    return QtConcurrent::run([request, timeoutMs] { return InstanceChannel::send(request, timeoutMs, socketPath()); });
}

std::optional<InstanceChannel::Answer> answerOf(const QFuture<InstanceChannel::Answer> &start)
{
    if (!waitUntil([&] { return start.isFinished(); }, 15000))
        return std::nullopt;
    return start.result();
}

// The running program's side: takes "" and "history".
struct RunningProgram {
    RunningProgram()
    {
        listening = channel.listen([this](const QString &request) {
            if (!request.isEmpty() && request != QLatin1String("history"))
                return false;
            received << request;
            return true;
        });
    }

    InstanceChannel channel {socketPath()};
    bool listening = false;
    QStringList received;
};

// Another process writing `bytes` at the channel as fast as it takes them,
// on a thread of its own: how many it got written before the channel closed
// the connection, and the answer it read once it stopped writing.
struct Flood {
    qint64 written = 0;
    QByteArray answer;
};

QFuture<Flood> flood(qint64 bytes, const QByteArray &content = QByteArray(1 << 20, 'x'))
{
    return QtConcurrent::run([bytes, content] {
        Flood result;
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(5000))
            return result;
        while (result.written < bytes && socket.state() == QLocalSocket::ConnectedState) {
            const qint64 n = socket.write(content);
            if (n < 0 || !socket.waitForBytesWritten(5000))
                break;
            result.written += n;
        }
        while (socket.waitForReadyRead(2000))
            result.answer += socket.readAll();
        result.answer += socket.readAll();
        return result;
    });
}

} // namespace

TEST(InstanceChannel, aLaterStartsRequestIsTakenAndAnythingElseRefused)
{
    RunningProgram program;
    ASSERT_TRUE(program.listening);
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("history"))), InstanceChannel::Answer::taken);
    EXPECT_EQ(answerOf(laterStart(QString())), InstanceChannel::Answer::taken);
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("frobnicate"))), InstanceChannel::Answer::refused);
    // One line is one request: what follows it is never read.
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("history\nfrobnicate"))), InstanceChannel::Answer::taken);
    EXPECT_EQ(program.received, QStringList({QStringLiteral("history"), QString(), QStringLiteral("history")}));
}

// A start that comes while the running program is still starting waits for
// it; once the program has ended, a start finds no one and gives up when its
// time is up. A socket a crash left behind is replaced.
TEST(InstanceChannel, aStartWaitsForTheProgramToListenAndFindsNoOneOnceItEnded)
{
    // Bound and never listened on nor removed, as a crash leaves it.
    {
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath());
        ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        ::close(left);
    }
    QFuture<InstanceChannel::Answer> early = laterStart(QStringLiteral("history"));
    // Whether the start tried before the program listens or after, it is taken.
    waitUntil([] { return false; }, 200);
    auto program = std::make_unique<RunningProgram>();
    ASSERT_TRUE(program->listening);
    EXPECT_EQ(answerOf(early), InstanceChannel::Answer::taken);

    program.reset();
    EXPECT_FALSE(QFile::exists(socketPath()));
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("history"), 300)), InstanceChannel::Answer::none);
}

// A program that quits answers so, unasked, rather than taking a request it
// would drop: the later start runs once it has ended.
TEST(InstanceChannel, aProgramThatQuitsSaysSoInsteadOfTakingTheRequest)
{
    RunningProgram program;
    ASSERT_TRUE(program.listening);
    program.channel.setQuitting();
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("history"))), InstanceChannel::Answer::quitting);
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("frobnicate"))), InstanceChannel::Answer::quitting);
    EXPECT_TRUE(program.received.isEmpty());
}

// Whatever another process sends (megabytes without a line end, a line too
// long to be a request, connections that never say anything), the channel
// reads no more than a request's worth, and a later start is answered
// meanwhile.
TEST(InstanceChannel, whatAnotherProcessSendsHoldsNothingUp)
{
    RunningProgram program;
    ASSERT_TRUE(program.listening);
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(socketPath());
    }
    QFuture<Flood> huge = flood(64 << 20);
    QFuture<Flood> tooLong = flood(1, QByteArray(InstanceChannel::maxRequestBytes + 1, 'h') + '\n');

    EXPECT_EQ(answerOf(laterStart(QStringLiteral("history"))), InstanceChannel::Answer::taken);
    ASSERT_TRUE(waitUntil([&] { return huge.isFinished() && tooLong.isFinished(); }, 15000));
    // Cut off: a writer that does not read never sees the refusal.
    EXPECT_LT(huge.result().written, 64 << 20);
    EXPECT_EQ(tooLong.result().answer, QByteArray("refused\n"));
    EXPECT_EQ(program.received, QStringList {QStringLiteral("history")});
    // The silent ones are let go.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(silent.begin(), silent.end(),
                [](const auto &socket) { return socket->state() == QLocalSocket::UnconnectedState; });
        },
        3 * InstanceChannel::requestTimeoutMs));
}

// More connections than the channel serves at once: those beyond are closed
// as they come, and a later start among them tries again until it is served.
TEST(InstanceChannel, aStartAmongMoreConnectionsThanAreServedIsAnsweredInTheEnd)
{
    RunningProgram program;
    ASSERT_TRUE(program.listening);
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < InstanceChannel::maxConnections + 4; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(socketPath());
    }
    EXPECT_EQ(answerOf(laterStart(QStringLiteral("history"))), InstanceChannel::Answer::taken);
    EXPECT_EQ(program.received, QStringList {QStringLiteral("history")});
}
