// The library's warnings, each text once: while the model is read and
// solved, standard error runs through a pipe that a thread reads line by
// line. A line whose text (its numbers aside) has not been seen goes on to
// the real standard error at once; a repeated one is only counted, and the
// end of the run prints one line per repeated text with its count, each
// number in it as '#':
//   note: 'Can't reinvert, failure' 14 times
//   note: 'Warning: Numerical instability, qout = #' 56 times
// --verbose and --trace pass everything through as it comes.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tabsolve.h"

namespace tabsolve {

namespace {

struct seen_text {
  std::string text;  // the line's text, numbers as '#'
  long count = 0;
};

int console_fd = -1;            // the real standard error while filtering
int pipe_read_fd = -1;
FILE* console_stream = nullptr;  // tabsolve's own lines, past the filter
std::thread reader;
std::vector<seen_text> texts;  // in the order they first turned up
std::unordered_map<std::string, std::size_t> text_index;

// The line with each number (digits with their sign, point and exponent)
// replaced by '#', and each run of blanks by one: numbers of other widths
// move the columns of a line.
std::string text_of(const std::string& line) {
  std::string key;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = line[i];
    if (c == ' ') {
      while (i < line.size() && line[i] == ' ') i++;
      key += ' ';
      continue;
    }
    const bool starts_number =
        std::isdigit(c) || (std::strchr("+-.", c) != nullptr && i + 1 < line.size() &&
                            std::isdigit(static_cast<unsigned char>(line[i + 1])));
    if (!starts_number) {
      key += static_cast<char>(c);
      i++;
      continue;
    }
    i++;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) ||
                               std::strchr(".eE+-", line[i]) != nullptr))
      i++;
    key += '#';
  }
  return key;
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put <= 0) return;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void take_line(const std::string& line) {
  const std::string key = text_of(line);
  auto [it, fresh] = text_index.emplace(key, texts.size());
  if (fresh) {
    texts.push_back({key, 0});
    const std::string out = line + "\n";
    write_all(console_fd, out.data(), out.size());
  }
  texts[it->second].count++;
}

void read_lines() {
  std::string pending;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_read_fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t k = 0; k < got; k++) {
      if (buffer[k] == '\n') {
        take_line(pending);
        pending.clear();
      } else {
        pending += buffer[k];
      }
    }
  }
  if (!pending.empty()) take_line(pending);
}

void finish_on_exit(int /*status*/) { finish_warning_filter(); }

}  // namespace

FILE* console() { return console_stream != nullptr ? console_stream : stderr; }

void start_warning_filter() {
  int fds[2];
  std::fflush(stderr);
  if (pipe(fds) != 0) return;  // then warnings simply show as they come
  const int saved = dup(STDERR_FILENO);
  FILE* stream = saved >= 0 ? fdopen(dup(saved), "w") : nullptr;
  if (saved < 0 || stream == nullptr || dup2(fds[1], STDERR_FILENO) < 0) {
    close(fds[0]);
    close(fds[1]);
    if (saved >= 0) close(saved);
    return;
  }
  close(fds[1]);
  setvbuf(stream, nullptr, _IOLBF, 0);
  console_fd = saved;
  console_stream = stream;
  pipe_read_fd = fds[0];
  reader = std::thread(read_lines);
  set_exit_hook(finish_on_exit);
}

void finish_warning_filter() {
  if (console_fd < 0) return;
  std::fflush(stderr);
  // Standard error back on the console closes the pipe's last writer: the
  // reader sees its end once it has taken every line.
  dup2(console_fd, STDERR_FILENO);
  if (reader.joinable()) reader.join();
  close(pipe_read_fd);
  std::fclose(console_stream);
  console_stream = nullptr;
  close(console_fd);
  console_fd = -1;
  for (const seen_text& t : texts)
    if (t.count > 1) std::fprintf(stderr, "note: '%s' %ld times\n", t.text.c_str(), t.count);
  texts.clear();
  text_index.clear();
}

}  // namespace tabsolve
