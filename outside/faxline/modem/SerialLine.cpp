/*
 * Owns an exclusively held, non-blocking serial port in raw mode at 115200 baud, and bounds its
 * waits with poll(). Open() hands out an object only once the port is locked and configured.
 * write() and read() share m_failed: after a device error in either one, both report failure for
 * the rest of the object's life, whereas a timeout leaves the line usable.
 */
#include "outside/faxline/modem/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as "wait forever".
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

std::unique_ptr<SerialLine> SerialLine::Open(const std::string& path, OpenError* error)
{
    auto fail = [&](OpenError e) {
        if (error)
            *error = e;
        return std::unique_ptr<SerialLine>();
    };
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the modem from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ENOENT || errno == ENODEV || errno == ENXIO ? OpenError::Missing
                : errno == EBUSY                                         ? OpenError::Busy
                                                                         : OpenError::Failed);
    // The lock only stops programs that also use flock(); TIOCEXCL below makes later opens fail
    // with EBUSY, reported above as Busy. From here on each failure must close the descriptor
    // itself, as no SerialLine owns it yet.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(OpenError::Busy);
    }
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return fail(OpenError::Failed);
    }
    ::cfmakeraw(&tio);
    // CLOCAL ignores the carrier line, CRTSCTS lets the modem pace the data, and HUPCL drops DTR
    // at the last close.
    tio.c_cflag |= CLOCAL | CREAD | CRTSCTS | HUPCL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return fail(OpenError::Failed);
    }
    ::ioctl(fd, TIOCEXCL);
    ::tcflush(fd, TCIOFLUSH);
    if (error)
        *error = OpenError::None;
    return std::unique_ptr<SerialLine>(new SerialLine(fd, path));
}

// Exclusive mode belongs to the terminal, not to the descriptor, so it is cleared before closing.
SerialLine::~SerialLine()
{
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd); // the lock goes with the descriptor
}

// The limit covers the whole buffer, not each chunk. False after a timeout can mean that part of
// the data has already gone out.
bool SerialLine::write(const void* data, size_t len, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    auto* p = static_cast<const uint8_t*>(data);
    while (len > 0 && !m_failed) {
        const ssize_t n = ::write(m_fd, p, len);
        if (n > 0) {
            p += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_failed = true;
            break;
        }
        // Reached when the output queue is full or a signal interrupted the write; poll() then
        // waits for room within the time left.
        const int wait = RemainingMs(deadline);
        if (wait == 0)
            return false;
        pollfd pfd { m_fd, POLLOUT, 0 };
        if (::poll(&pfd, 1, wait) > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            m_failed = true;
    }
    return !m_failed && len == 0;
}

// Returns the number of bytes read, 0 when nothing came in time or a signal cut the wait short,
// and -1 once the line has failed.
long SerialLine::read(uint8_t* buffer, size_t max, std::chrono::milliseconds limit)
{
    if (m_failed)
        return -1;
    pollfd pfd { m_fd, POLLIN, 0 };
    const int ready = ::poll(&pfd, 1, static_cast<int>(limit.count()));
    if (ready < 0)
        return errno == EINTR ? 0 : (m_failed = true, -1);
    if (ready == 0)
        return 0;
    // Input is checked before error flags, so bytes that arrived ahead of a hangup are still
    // delivered.
    if (pfd.revents & POLLIN) {
        const ssize_t n = ::read(m_fd, buffer, max);
        if (n > 0)
            return n;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
    }
    // Readable with nothing to read, or an error condition: the device is gone.
    m_failed = true;
    return -1;
}

// Holds DTR low for 100 ms and blocks the calling thread meanwhile.
void SerialLine::pulseDtr()
{
    int bits = TIOCM_DTR;
    ::ioctl(m_fd, TIOCMBIC, &bits);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::ioctl(m_fd, TIOCMBIS, &bits);
}

// Drops only input still queued in the driver; bytes already returned by read() and pending output
// are unaffected.
void SerialLine::discardInput()
{
    ::tcflush(m_fd, TCIFLUSH);
}
