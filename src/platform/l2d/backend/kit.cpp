// The kit's global state: allocator, error, user clock.
#include <chrono>
#include <cstdlib>

#include "platform/l2d/l2d_kit.h"

namespace live2d {
namespace {
LDAllocator* g_allocator = nullptr;
bool g_initialized = false;
int32_t g_error = L2D_NO_ERROR;
bool g_user_time_set = false;
int64_t g_user_time = 0;
}  // namespace

void Live2D::init(LDAllocator* allocator) {
  g_allocator = allocator;
  if (g_allocator) g_allocator->init();
  g_initialized = true;
  g_error = L2D_NO_ERROR;
}

void Live2D::dispose() {
  if (g_allocator) g_allocator->dispose();
  g_allocator = nullptr;
  g_initialized = false;
  UtSystem::resetUserTimeMSec();
}

bool Live2D::initialized() { return g_initialized; }

int32_t Live2D::getError() {
  const int32_t error = g_error;
  g_error = L2D_NO_ERROR;
  return error;
}

void Live2D::setError(int32_t error) { g_error = error; }

LDAllocator* Live2D::allocator() { return g_allocator; }

void UtSystem::setUserTimeMSec(int64_t msec) {
  g_user_time = msec;
  g_user_time_set = true;
}

int64_t UtSystem::getUserTimeMSec() {
  if (g_user_time_set) return g_user_time;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void UtSystem::resetUserTimeMSec() { g_user_time_set = false; }

// The program's allocator is the C heap as well, so a block taken before
// `init` may be freed after it.
void* ldAlloc(size_t size) {
  if (size == 0) size = 1;
  if (!g_allocator) return std::malloc(size);
  return g_allocator->pageAlloc(size, LDAllocator::MAIN);
}

void ldFree(void* pointer) {
  if (!pointer) return;
  if (!g_allocator)
    std::free(pointer);
  else
    g_allocator->pageFree(pointer, LDAllocator::MAIN);
}

}  // namespace live2d
