// Allocation helpers for the toolkit's own code. A failed allocation never
// escapes as an exception: it prints "<kind> failed on line %d of file %s"
// with the caller's source line and file, and ends the process (status 255).
#ifndef TABMODEL_ALLOC_H
#define TABMODEL_ALLOC_H

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>
#if __has_include(<source_location>)
#include <source_location>
#endif

// Where an allocation was asked for: the caller's source file and line.
struct source_site {
  const char* file;
  int line;
  static constexpr source_site here(const char* file = __builtin_FILE(),
                                    int line = __builtin_LINE()) {
    return source_site{file, line};
  }
};

[[noreturn]] void alloc_failed(const char* kind, source_site where = source_site::here());
#ifdef __cpp_lib_source_location
[[noreturn]] inline void alloc_failed(const char* kind, const std::source_location& where) {
  alloc_failed(kind, source_site{where.file_name(), static_cast<int>(where.line())});
}
#endif

// Grows or shrinks v to n elements, new ones value-initialised ("realloc").
template <class T>
void resize_or_die(std::vector<T>& v, std::size_t n,
                   const source_site where = source_site::here()) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    alloc_failed("realloc", where);
  } catch (const std::length_error&) {
    alloc_failed("realloc", where);
  }
}

// Like resize_or_die, new elements set to fill.
template <class T>
void resize_or_die(std::vector<T>& v, std::size_t n, const T& fill,
                   const source_site where = source_site::here()) {
  try {
    v.resize(n, fill);
  } catch (const std::bad_alloc&) {
    alloc_failed("realloc", where);
  } catch (const std::length_error&) {
    alloc_failed("realloc", where);
  }
}

// A new vector of n cleared elements ("calloc").
template <class T>
std::vector<T> cleared_vector(std::size_t n, const source_site where = source_site::here()) {
  try {
    return std::vector<T>(n);
  } catch (const std::bad_alloc&) {
    alloc_failed("calloc", where);
  } catch (const std::length_error&) {
    alloc_failed("calloc", where);
  }
}

// Runs f (which allocates) and reports a failure as `kind`.
template <class F>
auto allocate_or_die(F&& f, const char* kind = "malloc",
                     const source_site where = source_site::here()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    alloc_failed(kind, where);
  } catch (const std::length_error&) {
    alloc_failed(kind, where);
  }
}

#endif  // TABMODEL_ALLOC_H
