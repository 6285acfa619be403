// Allocation helpers for the toolkit's own code. A failed allocation never
// escapes as an exception: it prints "<kind> failed on line %d of file %s"
// with the caller's source line and file, and ends the process (status 255).
#ifndef TABMODEL_ALLOC_H
#define TABMODEL_ALLOC_H

#include <cstddef>
#include <new>
#include <source_location>
#include <stdexcept>
#include <vector>

[[noreturn]] void alloc_failed(const char* kind, const std::source_location& where);

// Grows or shrinks v to n elements, new ones value-initialised ("realloc").
template <class T>
void resize_or_die(std::vector<T>& v, std::size_t n,
                   const std::source_location where = std::source_location::current()) {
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
                   const std::source_location where = std::source_location::current()) {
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
std::vector<T> cleared_vector(std::size_t n,
                              const std::source_location where = std::source_location::current()) {
  try {
    return std::vector<T>(n);
  } catch (const std::bad_alloc&) {
    alloc_failed("calloc", where);
  } catch (const std::length_error&) {
    alloc_failed("calloc", where);
  }
}

// Runs f (which allocates) and reports a failure as "malloc".
template <class F>
auto allocate_or_die(F&& f, const std::source_location where = std::source_location::current()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    alloc_failed("malloc", where);
  } catch (const std::length_error&) {
    alloc_failed("malloc", where);
  }
}

#endif  // TABMODEL_ALLOC_H
