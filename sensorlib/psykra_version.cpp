// Placeholder until the sensor library lands; keeps the target buildable.
extern "C" __attribute__((visibility("default"))) int PsykraLibraryVersion() { return 100; }
