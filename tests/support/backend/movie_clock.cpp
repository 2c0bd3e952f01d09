/*
 * Forwards to the movie backend, so that a test needs only plain types.
 */
#include "support/backend/movie_clock.h"

#include "platform/dshow/backend/dshow_service.h"

namespace test_support {

void set_movie_clock(double (*clock)()) { platform::dshow::set_clock(clock); }

size_t service_movie_graphs() { return platform::dshow::service_graphs(); }

}  // namespace test_support
