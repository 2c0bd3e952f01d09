// The yardstick of the start-up and still-frame figures: a program that links
// SDL alone, opens a window with an OpenGL 3.3 core context, clears it,
// presents once and reports through the pipe whose descriptor is its first
// argument. It then stands until SIGTERM, so that what it maps and holds can
// be read; with a second argument it goes on clearing and presenting 60
// frames a second meanwhile (paced by its own clock: a display without
// vertical blanks does not hold the swap).
#include <SDL2/SDL.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int report_fd = std::atoi(argv[1]);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_OPENGL);
  if (!window) return 2;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 2;
  using clear_color_t = void (*)(float, float, float, float);
  using clear_t = void (*)(unsigned);
  auto clear_color = reinterpret_cast<clear_color_t>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<clear_t>(SDL_GL_GetProcAddress("glClear"));
  if (clear_color && clear) {
    clear_color(0, 0, 0, 1);
    clear(0x00004000);  // GL_COLOR_BUFFER_BIT
  }
  SDL_GL_SwapWindow(window);
  const char done = 1;
  if (write(report_fd, &done, 1) != 1) return 3;
  close(report_fd);
  if (argc > 2) {
    SDL_GL_SetSwapInterval(1);
    const auto period = std::chrono::nanoseconds(1000000000 / 60);
    auto deadline = std::chrono::steady_clock::now();
    const timespec no_wait{};
    while (sigtimedwait(&term, nullptr, &no_wait) < 0) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return 0;
      }
      if (clear_color && clear) clear(0x00004000);
      SDL_GL_SwapWindow(window);
      deadline += period;
      const auto now = std::chrono::steady_clock::now();
      if (deadline > now)
        std::this_thread::sleep_until(deadline);
      else if (now - deadline > period)
        deadline = now;
    }
  } else {
    int signal_number = 0;
    sigwait(&term, &signal_number);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
