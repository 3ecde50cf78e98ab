#pragma once
// The real boards: the board layer's backend over the vendor's Linux library (uldaq),
// loaded at run time so that the program builds and runs where it is not installed.
// Board numbers are the places in the library's device inventory (0 for the first
// device found, up to MAXBOARDS - 1).
#include <QString>
#include <QStringList>

// The library's names, in the order the program looks for them.
QStringList UldaqLibraryNames();

// Opens the first of `libraries` that loads, checks that it has every function the
// backend calls and that its inventory holds a device, and then serves the board layer
// from it. Returns "" when it does; otherwise what was looked for and not found (the
// library, a function of it, a board), and the layer is left without a backend.
QString InstallUldaqBoards(const QStringList& libraries = UldaqLibraryNames());

// Stops, disconnects and releases the devices and unloads the library; a layer served
// by them is left without a backend. Nothing happens when they are not installed.
void RemoveUldaqBoards();
