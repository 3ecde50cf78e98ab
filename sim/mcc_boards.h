#pragma once
// Which Measurement Computing boards the simulated instrument has, under which
// board numbers, and what each offers; and the board layer's backend over them.
class CbwBackend;

namespace Sim {

enum class BoardKind { None, Usb1608GX, UsbDio24 };

struct BoardInfo {
    BoardKind kind;
    const char* name;  // as the library reports it
    int typeId;
    int adChannels;
    int daChannels;
    int digitalDevices;  // ports: AUXPORT on the 1608GX; A, B, CL, CH on the DIO24
};

// The board installed under boardNum in the simulated instrument (kind None when none).
const BoardInfo& BoardAt(int boardNum);
const BoardInfo& InfoOf(BoardKind kind);

// The simulated boards as the board layer's backend (SetCbwBackend): they answer
// under their board numbers with the simulated instrument behind them.
CbwBackend& SimulatedBoards();

}  // namespace Sim
