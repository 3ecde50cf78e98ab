#pragma once
// The operator's input as the window system delivers it, seen before any window takes it: each
// press is stamped with what the windows showed (platform/press_stamp.h), and once the program's
// end has begun the windows that were shown before it take no more input; what the end itself
// shows (its messages) does.
class QApplication;

// Installed on the application by the program and by the window tests. The application asks its
// filters the last installed first: a window that filters the application's input itself calls
// this again once its own filter is in, which moves the watch before it (it stays one watch).
void WatchOperatorInput(QApplication& app);
