#pragma once
// The acquisition tests over both backends of the board layer: the simulated boards
// themselves, and the uldaq backend over the stand-in library that they serve.
#include <ostream>

#include "tests/instrument/das_test_env.h"
#include "tests/instrument/uldaq_standin.h"

enum class BoardBackend { Simulated, Uldaq };

inline const char* BackendName(BoardBackend b) { return b == BoardBackend::Uldaq ? "Uldaq" : "Simulated"; }
inline void PrintTo(BoardBackend b, std::ostream* os) { *os << BackendName(b); }

// A DasTest on the backend `backend_`.
class DasOnBackend : public DasTest {
  protected:
    void ServeBoards() override {
        uldaq_.reset();
        if (backend_ != BoardBackend::Uldaq) return;
        uldaq_ = std::make_unique<UldaqOverSimulatedBoards>();
        ASSERT_TRUE(uldaq_->note.isEmpty()) << uldaq_->note.toStdString();
    }

    BoardBackend backend_ = BoardBackend::Simulated;
    std::unique_ptr<UldaqOverSimulatedBoards> uldaq_;
};

// A DasTest on each backend (instantiated in das_read_cycle_test.cpp).
class DasBoards : public DasOnBackend, public testing::WithParamInterface<BoardBackend> {
  protected:
    void SetUp() override {
        backend_ = GetParam();
        DasOnBackend::SetUp();
    }
};
