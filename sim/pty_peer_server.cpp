#include "sim/pty_peer_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstring>

#include "platform/crash_signals.h"
#include "platform/serial_peer.h"
#include "platform/serial_port_map.h"

namespace Sim {

namespace {
constexpr int kPollMs = 2;        // while a reply waits for its time
constexpr int kIdlePollMs = 100;  // otherwise: input wakes the poll at once
}  // namespace

PtyPeerServer::PtyPeerServer(SerialPeer& peer) : peer_(peer) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    char name[128] = {};
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        error_ = QString("No pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return;
    }
    // Held open by the server, so the line keeps its raw settings and the master
    // never sees a hang-up between the program's openings.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave_ < 0 || tcgetattr(slave_, &raw) != 0) {
        error_ = QString("Pseudo-terminal not usable: ") + std::strerror(errno);
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
        ::close(master);
        return;
    }
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    master_ = master;
    devicePath_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { Run(); });
}

PtyPeerServer::~PtyPeerServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (comPort_ > 0) SerialPortMap::SetOverride(comPort_, QString());
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void PtyPeerServer::ServeAs(int comPort) {
    if (!Ok()) return;
    comPort_ = comPort;
    SerialPortMap::SetOverride(comPort, devicePath_);
}

void PtyPeerServer::Run() {
    // This thread runs in the program's process: a stack overflow here must still find the
    // heater's safe state.
    const CrashSignals::ThreadStack crashStack;
    char buffer[256];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, peer_.ReplyPending() ? kPollMs : kIdlePollMs) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) peer_.Receive(QByteArray(buffer, int(n)));
        }
        const QByteArray reply = peer_.Send();
        qsizetype sent = 0;
        while (sent < reply.size() && !stop_) {
            const ssize_t n = ::write(master_, reply.constData() + sent, size_t(reply.size() - sent));
            if (n > 0)
                sent += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;  // the line is gone; what was left is lost, as on a cable
        }
    }
}

int PtyPeerServer::ComPortFor(int configured) {
    if (configured >= 1 && configured <= SerialPortMap::kMaxComPort) return configured;
    const QList<int> used = SerialPortMap::AvailablePorts();
    for (int n = 1; n <= SerialPortMap::kMaxComPort; ++n)
        if (!used.contains(n)) return n;
    return 0;
}

}  // namespace Sim
