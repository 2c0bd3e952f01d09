// The motions every figure keeps requested for its whole life.
#pragma once

namespace plovik::puppet {

class implement_t;

// Requests "BASIC" and "STAND" (looping, at the lowest priorities) and keeps
// their handles in the body.
void request_base_motions(implement_t& body);

}  // namespace plovik::puppet
