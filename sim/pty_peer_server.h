#pragma once
// Serves a simulated serial device on a pseudo-terminal, so the program reaches it
// through a real serial port (QtSerialPort) as it would a device on a cable. The
// device end runs on a thread of its own: bytes the program writes go to the peer's
// Receive, and what the peer's Send gives is written back, polled every few
// milliseconds while a reply is pending and every 100 ms otherwise (input wakes it at
// once). The peer is touched only by that thread while the server runs, and it should
// time its replies on the real clock.
#include <QString>
#include <atomic>
#include <thread>

class SerialPeer;

namespace Sim {

class PtyPeerServer {
  public:
    // Opens a pseudo-terminal in raw mode and starts serving the peer (not owned;
    // it must outlive the server).
    explicit PtyPeerServer(SerialPeer& peer);
    // Stops serving, takes the port out of the port map and closes the pseudo-terminal.
    ~PtyPeerServer();
    PtyPeerServer(const PtyPeerServer&) = delete;
    PtyPeerServer& operator=(const PtyPeerServer&) = delete;

    bool Ok() const { return master_ >= 0; }
    QString Error() const { return error_; }
    // The device path the program opens (/dev/pts/N).
    QString DevicePath() const { return devicePath_; }
    // Makes COM n stand for this pseudo-terminal in the port map.
    void ServeAs(int comPort);
    // The configured COM number when it is one, else the first that stands for no
    // device; 0 when every number is taken.
    static int ComPortFor(int configured);

  private:
    void Run();

    SerialPeer& peer_;
    int master_ = -1;
    int slave_ = -1;
    int comPort_ = 0;
    QString devicePath_;
    QString error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace Sim
