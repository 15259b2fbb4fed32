/*
 * Carries small reports from a sender to a server over a Unix-domain socket, one report per
 * connection. On the wire a report is two 32-bit words, low byte first, for the type and the path
 * length, and then the path bytes. SendPrinterReport writes this with plain blocking socket calls,
 * while PrinterPipeServer collects it through Qt signals and so needs a running event loop. Only
 * peers running under the same user are heard. Started servers live in a map keyed by socket path
 * until they are stopped.
 */
#include "outside/pipe/PrinterPipe.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Applied at both ends: the sender refuses a longer path, and the server drops a connection that
// announces one.
constexpr uint32_t kMaxPathBytes = 4096;

// Writes the low byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00. Word
// must stay its exact inverse.
void PutWord(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// The caller makes sure that four bytes exist from at on. Without the uint8_t step a byte such as
// 0x80 could be sign-extended and spoil the higher bytes.
uint32_t Word(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// The kernel supplies these credentials, so the peer cannot choose them. A failed query counts as
// a foreign user.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// The map owns the servers and has no lock, so starting and stopping must not run at the same time
// on different threads.
std::map<std::string, std::unique_ptr<PrinterPipeServer>>& Servers()
{
    static std::map<std::string, std::unique_ptr<PrinterPipeServer>> servers;
    return servers;
}

} // namespace

std::string EncodePrinterReport(const PrinterReport& report)
{
    std::string out;
    PutWord(out, report.type);
    PutWord(out, uint32_t(report.groupFile.size()));
    return out + report.groupFile;
}

// True means that all bytes were handed to the socket, not that the server accepted the report,
// since no reply is read.
bool SendPrinterReport(const std::string& socketPath, const PrinterReport& report)
{
    sockaddr_un address {};
    // The >= leaves room for the terminating zero, which is copied along with the path below.
    if (socketPath.size() >= sizeof address.sun_path || report.groupFile.size() > kMaxPathBytes)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const std::string bytes = EncodePrinterReport(report);
    for (size_t done = 0; sent && done < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        sent = n > 0;
        done += n > 0 ? size_t(n) : 0;
    }
    ::close(fd);
    return sent;
}

// Returns an empty path, which Start refuses, unless the folder is a real directory of this user
// closed to everyone else. lstat does not follow a link put in its place. Mode 0700 passes; 0750
// fails because 0750 & 077 is 050.
std::string PrinterPipePath(const std::string& runtimeFolder, const std::string& pipeName)
{
    struct stat st { };
    if (::lstat(runtimeFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return runtimeFolder + "/" + pipeName;
}

PrinterPipeServer::PrinterPipeServer(Handler onReport, QObject* parent)
    : QObject(parent)
    , m_onReport(std::move(onReport))
{
}

PrinterPipeServer::~PrinterPipeServer() = default;

bool PrinterPipeServer::Start(const std::string& socketPath)
{
    if (socketPath.empty())
        return false;
    m_server = std::make_unique<QLocalServer>();
    // The option takes effect when listen creates the socket, so it has to be set before that
    // call.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(QString::fromStdString(socketPath)); // left by an earlier run
    connect(m_server.get(), &QLocalServer::newConnection, this, &PrinterPipeServer::OnConnection);
    return m_server->listen(QString::fromStdString(socketPath));
}

void PrinterPipeServer::Stop()
{
    if (m_server)
        m_server->close();
    m_server.reset();
}

void PrinterPipeServer::OnConnection()
{
    // Takes every waiting connection, since several may have queued up by the time the signal is
    // handled.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            ++m_refused;
            socket->abort();
            // Needed here because the disconnected signal is only tied to deleteLater further
            // down, for accepted sockets.
            socket->deleteLater();
            continue;
        }
        // A report may arrive in pieces, so the bytes gather in a buffer that the lambda shares
        // and that lasts as long as its signal connection.
        auto received = std::make_shared<QByteArray>();
        auto take = [this, socket, received] {
            received->append(socket->readAll());
            if (received->size() < 8)
                return;
            const uint32_t length = Word(*received, 4);
            // Checked as soon as the header is in, before any path is waited for; it also keeps 8
            // + length from overflowing. For a 20-byte path the report is complete at 28 bytes.
            if (length > kMaxPathBytes) {
                socket->abort();
                return;
            }
            if (uint32_t(received->size()) < 8 + length)
                return;
            PrinterReport report { Word(*received, 0), received->mid(8, int(length)).toStdString() };
            socket->disconnectFromServer();
            m_onReport(report);
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        // deleteLater waits for the event loop, so the socket still exists while take finishes
        // after disconnecting it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // taken at once.
        if (socket->bytesAvailable() > 0)
            take();
    }
}

bool PellanStartPipeServer(const std::string& socketPath, PrinterPipeServer::Handler onReport)
{
    auto server = std::make_unique<PrinterPipeServer>(std::move(onReport));
    if (!server->Start(socketPath))
        return false;
    // Stored only once it listens; on failure the local pointer destroys the server again.
    Servers()[socketPath] = std::move(server);
    return true;
}

void PellanStopPipeServer(const std::string& socketPath)
{
    // Destroying the server closes its socket. The path must be spelled as it was at the start; an
    // unknown one does nothing.
    Servers().erase(socketPath);
}
