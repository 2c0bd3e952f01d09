// Threads and events over the C++ library, with the system's wait contract:
// manual- and auto-reset events, a thread handle that becomes signalled when
// the thread ends, and waits on one object or on several (any or all) with a
// time-out in milliseconds.
#pragma once

#include "platform/base/handles.h"
#include "platform/base/win_types.h"

#define WINAPI

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

// Starts `start(parameter)` on a new thread. The stack size is a hint that is
// not needed here; flags other than 0 are refused (ERROR_INVALID_PARAMETER).
// The handle is signalled when the routine returns; closing it does not stop
// the thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* thread_id);
DWORD GetCurrentThreadId();
// STILL_ACTIVE while the thread runs, then its routine's result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);
void Sleep(DWORD milliseconds);

// Events are process-local; a name is accepted and ignored.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, const char* name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state,
                    const wchar_t* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// WAIT_OBJECT_0 when signalled (an auto-reset event is reset by the wait that
// takes it), WAIT_TIMEOUT, or WAIT_FAILED for a handle that cannot be waited on.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Any: WAIT_OBJECT_0 + the lowest index signalled. All: WAIT_OBJECT_0 once
// every object is signalled at the same moment; the auto-reset ones among them
// are then reset together. At most MAXIMUM_WAIT_OBJECTS handles.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds);
