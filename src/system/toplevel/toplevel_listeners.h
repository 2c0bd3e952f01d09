// The listeners told when the first top-level menu opens and when the last
// one has closed: every engine core and the camp's system-menu care.
#pragma once

#include <cstddef>

#include "core/core_host.h"

using plovik::core::toplevel_listener_t;

// Appends a listener; it carries the current generation, so a notification
// running now does not reach it. True.
bool add_toplevel_listener(toplevel_listener_t callback, plovik::core::core_t* core);
// Removes the first entry with both equal; false when there is none.
bool remove_toplevel_listener(toplevel_listener_t callback, plovik::core::core_t* core);
// Tells every listener once: "opened" walks the list from its first entry,
// "closed" from its last. Listeners may add or remove listeners meanwhile;
// nobody is told twice and the ones added are not told this time.
void notify_toplevel_listeners(bool opened, bool interrupted);
size_t toplevel_listener_count();
// Forgets every listener (tests).
void clear_toplevel_listeners();
