#pragma once
// The close box of a window that a modal window blocks. The window system's request reaches the
// program, but Qt drops it (a window under a modal one takes no close): the main window's close
// box clicked as a step's question comes up would do nothing, then or after. On X, where the
// request is a client message, it is caught before Qt drops it and kept for the window, which gets
// it as the window system's close once the modal window has gone.
class QWidget;

// For that window, while it lives; the first call sets the watch up on the application. Without X
// (offscreen, another platform) it does nothing.
void KeepCloseBoxUnderModal(QWidget& window);
