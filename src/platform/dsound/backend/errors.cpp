// Symbolic names of the results the sound layer returns, for the log.
#include <cstdio>

#include "platform/dsound/dsound.h"

// Turns a result code into text by walking a fixed table and returning the first match, or the
// code in hex when the table has none. Table names are string literals and stay valid, but the hex
// text lives in a buffer that the next unknown code on the same thread overwrites, so copy it to
// keep it.
const char* DSErrorName(HRESULT hr) {
  struct name_t {
    HRESULT code;
    const char* name;
  };
  // Some codes carry the general COM name they share a value with, so DSERR_GENERIC prints as
  // E_FAIL.
  static constexpr name_t kNames[] = {
      {DS_OK, "DS_OK"},
      {S_FALSE, "S_FALSE"},
      {DS_NO_VIRTUALIZATION, "DS_NO_VIRTUALIZATION"},
      {DSERR_ALLOCATED, "DSERR_ALLOCATED"},
      {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"},
      {DSERR_INVALIDPARAM, "E_INVALIDARG"},
      {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
      {DSERR_GENERIC, "E_FAIL"},
      {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED"},
      {DSERR_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
      {DSERR_UNSUPPORTED, "E_NOTIMPL"},
      {DSERR_NODRIVER, "DSERR_NODRIVER"},
      {DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED"},
      {DSERR_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
      {DSERR_BUFFERLOST, "DSERR_BUFFERLOST"},
      {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO"},
      {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED"},
      {DSERR_NOINTERFACE, "E_NOINTERFACE"},
      {DSERR_ACCESSDENIED, "E_ACCESSDENIED"},
      {DSERR_BUFFERTOOSMALL, "DSERR_BUFFERTOOSMALL"},
      {DSERR_DS8_REQUIRED, "DSERR_DS8_REQUIRED"},
      {DSERR_SENDLOOP, "DSERR_SENDLOOP"},
      {DSERR_BADSENDBUFFERGUID, "DSERR_BADSENDBUFFERGUID"},
      {DSERR_FXUNAVAILABLE, "DSERR_FXUNAVAILABLE"},
      {DSERR_OBJECTNOTFOUND, "DSERR_OBJECTNOTFOUND"},
      {E_POINTER, "E_POINTER"},
  };
  for (const name_t& n : kNames) {
    if (n.code == hr) return n.name;
  }
  // Ten characters and the terminator fit in 16: 0x12 gives "0x00000012". Being per thread, it
  // needs no lock.
  thread_local char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}
