// libcurl and the TLS stack under it, loaded on the first call into them: the
// functions the internet layer calls. A run that makes no request never maps
// them. A function used anew is added here (an optimised build fails to link
// without it).
#if defined(__x86_64__)

#include "platform/base/lazy_library.h"

namespace {
constinit const platform::lazy::group_t curl_library("libcurl.so.4");
}  // namespace

OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_cleanup);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_getinfo);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_init);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_perform);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_reset);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_setopt);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_easy_strerror);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_global_init);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_slist_append);
OSTRAWEN_LAZY_FUNCTION(curl_library, curl_slist_free_all);

#endif
