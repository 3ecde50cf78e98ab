#pragma once
// A backend that stands between the board layer and the backend in use while it lives: each
// call passes on as it came. A test overrides the calls it wants to see or change (a slow link,
// a refusal, a record of the writes).
#include "instrument/daq/mcc/cbw_backend.h"

class BoardsPassedOn : public CbwBackend {
  public:
    BoardsPassedOn() : boards_(CbwBackendInUse()) { SetCbwBackend(this); }
    ~BoardsPassedOn() override { SetCbwBackend(boards_); }
    BoardsPassedOn(const BoardsPassedOn&) = delete;
    BoardsPassedOn& operator=(const BoardsPassedOn&) = delete;

    int GetBoardName(int b, char* name) override { return boards_->GetBoardName(b, name); }
    int GetConfig(int t, int b, int d, int i, int* v) override { return boards_->GetConfig(t, b, d, i, v); }
    int SetConfig(int t, int b, int d, int i, int v) override { return boards_->SetConfig(t, b, d, i, v); }
    HGLOBAL WinBufAlloc(int n) override { return boards_->WinBufAlloc(n); }
    int WinBufFree(HGLOBAL h) override { return boards_->WinBufFree(h); }
    int WinBufToArray(HGLOBAL h, unsigned short* a, int f, int n) override {
        return boards_->WinBufToArray(h, a, f, n);
    }
    int AInScan(int b, int lo, int hi, int n, int* rate, int range, HGLOBAL h, int o) override {
        return boards_->AInScan(b, lo, hi, n, rate, range, h, o);
    }
    int GetIOStatus(int b, short* s, int* c, int* i, int f) override {
        return boards_->GetIOStatus(b, s, c, i, f);
    }
    int StopIOBackground(int b, int f) override { return boards_->StopIOBackground(b, f); }
    int ToEngUnits(int b, int r, unsigned short d, float* v) override {
        return boards_->ToEngUnits(b, r, d, v);
    }
    int FromEngUnits(int b, int r, float v, unsigned short* d) override {
        return boards_->FromEngUnits(b, r, v, d);
    }
    int AOut(int b, int chan, int range, unsigned short counts) override {
        return boards_->AOut(b, chan, range, counts);
    }
    int DConfigPort(int b, int p, int d) override { return boards_->DConfigPort(b, p, d); }
    int DConfigBit(int b, int p, int n, int d) override { return boards_->DConfigBit(b, p, n, d); }
    int DBitOut(int b, int p, int n, unsigned short v) override { return boards_->DBitOut(b, p, n, v); }
    int DBitIn(int b, int p, int n, unsigned short* v) override { return boards_->DBitIn(b, p, n, v); }
    int DIn(int b, int p, unsigned short* v) override { return boards_->DIn(b, p, v); }

  private:
    CbwBackend* boards_;
};
