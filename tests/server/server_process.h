#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// The corvane-server program started as a child with its standard output and error on
// pipes. Waits are bounded by time-outs on the pipes, never by sleeping.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The next line of standard output, or nullopt at its end or after `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  void Signal(int signal);
  // Reads standard output and error to their end (within `timeout`), then reaps the child;
  // its exit status, or -1 when it did not exit normally or in time.
  int Wait(std::chrono::milliseconds timeout);

  const std::string& Output() const { return output_; }
  const std::string& Errors() const { return errors_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string output_;        // everything read from standard output
  std::string errors_;        // everything read from standard error
  std::size_t consumed_ = 0;  // what ReadLine has handed out
};

// A UDP socket on 127.0.0.1 (or another loopback address) with a port the system chooses.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(const char* address = "127.0.0.1");
  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  // A datagram and where it came from.
  struct Arrival {
    std::vector<std::uint8_t> bytes;
    std::string address;  // dotted
    std::uint16_t port = 0;
  };

  std::uint16_t Port() const { return port_; }
  // To `port` at `address` (dotted), 127.0.0.1 unless given.
  void SendTo(std::uint16_t port, std::span<const std::uint8_t> bytes,
              const char* address = "127.0.0.1");
  // The next datagram, or nullopt after `timeout`.
  std::optional<std::vector<std::uint8_t>> Receive(std::chrono::milliseconds timeout);
  std::optional<Arrival> ReceiveFrom(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace corvane
