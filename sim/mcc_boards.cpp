#include "sim/mcc_boards.h"

#include "sim/instrument.h"

namespace Sim {

const BoardInfo& InfoOf(BoardKind kind) {
    static const BoardInfo kNone{BoardKind::None, "", 0, 0, 0, 0};
    static const BoardInfo k1608{BoardKind::Usb1608GX, "USB-1608GX-2AO", 0x012B, 8, 2, 1};
    static const BoardInfo kDio24{BoardKind::UsbDio24, "USB-DIO24/37", 0x0028, 0, 0, 4};
    switch (kind) {
        case BoardKind::Usb1608GX:
            return k1608;
        case BoardKind::UsbDio24:
            return kDio24;
        default:
            return kNone;
    }
}

const BoardInfo& BoardAt(int boardNum) {
    const InstrumentSpec spec = TheInstrument().config().instrument;
    if (boardNum == spec.mainBoard) return InfoOf(BoardKind::Usb1608GX);
    if (spec.dio24Board >= 0 && boardNum == spec.dio24Board) return InfoOf(BoardKind::UsbDio24);
    return InfoOf(BoardKind::None);
}

}  // namespace Sim
