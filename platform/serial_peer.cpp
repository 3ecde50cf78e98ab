/*
 * Opens a link by asking the lookup for that port's simulated device.
 */
#include "platform/serial_peer.h"

void PeerSerialPort::DeviceOpen(int comPort, const SerialSettings&) {
    SerialPeer* peer = peerAt_ ? peerAt_(comPort) : nullptr;
    if (!peer) throw SerialError(kErrComPortInvalid);
    peer_ = peer;
}
