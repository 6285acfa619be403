// Errors reported instead of fatal. While an error_capture lives, standard
// error is a stream in memory (glibc lets a program set stderr), so every
// message the toolkit prints on its way out (error(), the readers' input
// errors, allocation failures) and every warning before it is kept; the
// fatal end then throws lp_error with the last line as its message. Any
// code that prints its message and ends through terminate_process() is
// covered without knowing about it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "error_capture_internal.h"
#include "tabmodel.h"

namespace {
error_capture* current_capture = nullptr;

// The message when a fatal end printed nothing.
std::string silent_end(int status) {
  return "the library ended its work with status " + std::to_string(status);
}
}  // namespace

error_capture::error_capture() : previous_stderr_(stderr), outer_(current_capture) {
  std::fflush(stderr);
  stream_ = open_memstream(&buffer_, &size_);
  if (stream_ != nullptr) stderr = stream_;
  current_capture = this;
}

error_capture::~error_capture() {
  std::string rest = take_diagnostics();
  if (stream_ != nullptr) {
    stderr = previous_stderr_;
    std::fclose(stream_);
  }
  std::free(buffer_);
  current_capture = outer_;
  // Text nobody took goes where it would have gone without this capture.
  if (!rest.empty()) std::fputs(rest.c_str(), stderr);
}

std::string error_capture::new_text() {
  if (stream_ == nullptr) return std::string();
  std::fflush(stream_);
  std::string text(buffer_ + taken_, size_ - taken_);
  taken_ = size_;
  return text;
}

std::string error_capture::take_diagnostics() {
  std::string text = kept_ + new_text();
  kept_.clear();
  return text;
}

bool capture_in_force() { return current_capture != nullptr; }

void throw_captured_error(int status) {
  error_capture& capture = *current_capture;
  std::string text = capture.new_text();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t cut = text.rfind('\n');
  std::string message = cut == std::string::npos ? text : text.substr(cut + 1);
  capture.kept_ += cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
  throw lp_error(status, message.empty() ? silent_end(status) : message);
}
