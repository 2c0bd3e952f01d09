// Includes the one header the build names in PROBE_HEADER; the layer checks
// compile it with a library's include folder to see whether that library
// can reach the header.
#include PROBE_HEADER
