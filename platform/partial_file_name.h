#pragma once
// The mark of the program's own temporary files. A file rewritten whole is written to
// "<name>.orvalis-partial-XXXXXX" beside it (six letters or digits) and renamed over it when
// complete; no other writer makes such a name, so what a killed program left is known by it.
// Plain C++, for the sensor library too.

inline constexpr char kPartialFileInfix[] = ".orvalis-partial-";
inline constexpr int kPartialFileSuffixLength = 6;
