// The file name the D3DX loaders that take bytes give in their messages.
#pragma once

namespace platform::d3dx9 {

// The D3DX-shaped loaders that take bytes cannot say where the bytes came
// from, so their messages would name "(memory)". A caller that read the bytes
// from a file names it here for as long as this object lives; the .x loaders
// on the same thread then name it in their messages. Scopes nest; `name` must
// outlive the scope.
class scoped_source_name_t {
 public:
  explicit scoped_source_name_t(const char* name);
  ~scoped_source_name_t();
  scoped_source_name_t(const scoped_source_name_t&) = delete;
  scoped_source_name_t& operator=(const scoped_source_name_t&) = delete;

 private:
  const char* previous_;
};

// The name of the innermost scope on this thread, else "(memory)".
const char* MemorySourceName();

}  // namespace platform::d3dx9
