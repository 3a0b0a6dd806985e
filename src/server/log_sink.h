#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace corvane {

// Where the server writes its log: one call per line, without the line end. The program
// writes to standard output; tests keep the lines.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Line(std::string_view text) = 0;
};

// Writes each line to a stream, prefixed with the UTC time, and flushes it at once so that
// a reader on a pipe sees it when it happens.
class StreamLogSink : public LogSink {
 public:
  explicit StreamLogSink(std::ostream& out) : out_(out) {}
  void Line(std::string_view text) override;

 private:
  std::ostream& out_;
};

// Text that came off the wire, made safe for one log line: printable ASCII stays, every
// other byte (line ends included) and the quote and backslash become \xNN.
std::string Printable(std::string_view text);

}  // namespace corvane
