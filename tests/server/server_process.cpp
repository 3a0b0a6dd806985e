/*
 * Starts the server program as a child with posix_spawn, with its standard output and error on
 * pipes. Tests can then read output line by line, send signals, and wait for the exit with a
 * time-out. The wait drains both pipes before reaping the child. LoopbackSocket wraps an IPv4 UDP
 * socket bound to a loopback address on a port the system picks. It sends raw datagrams and
 * receives with poll time-outs. Once a pipe reaches its end or an error, it is closed and its
 * descriptor set to -1, which the read loops use as their stop condition.
 */
#include "server/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0 so that after the deadline poll returns at once; a negative value would make poll
// wait forever.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// Reads what one pipe has; false at its end.
bool ReadSome(int& fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  // Both end of file (0) and a read error (-1) land here, so either one retires the pipe.
  close(fd);
  fd = -1;
  return false;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps these ends out of the program after exec. The dup2 copies made on standard
  // output and error do not carry the flag, so the child keeps those.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  std::string program = CORVANE_SERVER_PROGRAM;
  argv.push_back(program.data());
  // argv needs non-const char pointers, so the arguments are copied. The copies must live until
  // posix_spawn returns.
  std::vector<std::string> copies = args;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write ends so that reads reach end of file once the child, the last
  // writer, exits.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
  if (failed != 0) throw std::runtime_error("cannot start " + program);
}

// Kills the child and reaps it, so a test that ends early leaves no process behind.
ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

// Lines are cut from the buffered output past consumed_. The pipe is read only while no newline is
// buffered. Trailing text without a newline is never returned, but it stays in Output().
std::optional<std::string> ServerProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    const auto end = output_.find('\n', consumed_);
    if (end != std::string::npos) {
      std::string line = output_.substr(consumed_, end - consumed_);
      consumed_ = end + 1;
      return line;
    }
    if (out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // On a time-out or poll error, bytes already read stay buffered for the next call.
    if (poll(&p, 1, RemainingMs(deadline)) <= 0) return std::nullopt;
    ReadSome(out_, output_);
  }
}

void ServerProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int ServerProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // poll skips an entry whose descriptor is -1 and leaves its revents at 0, so a pipe that has
  // already ended is not read again.
  while (out_ >= 0 || err_ >= 0) {
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(p, 2, RemainingMs(deadline)) <= 0) return -1;
    // A hang-up also sets revents. The read then returns 0 and closes that pipe.
    if (p[0].revents != 0) ReadSome(out_, output_);
    if (p[1].revents != 0) ReadSome(err_, errors_);
  }
  // Both pipes are closed: the child is exiting.
  int status = 0;
  // This call blocks with no time-out, trusting that closed pipes mean the child is exiting.
  if (waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  // A child ended by a signal gives -1, the same as a time-out.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A zero port in the bind lets the system choose one, and getsockname reads it back into port_.
LoopbackSocket::LoopbackSocket(const char* local) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  if (fd_ < 0 || inet_pton(AF_INET, local, &address.sin_addr) != 1 ||
      bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback socket");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackSocket::~LoopbackSocket() {
  if (fd_ >= 0) close(fd_);
}

void LoopbackSocket::SendTo(std::uint16_t port, std::span<const std::uint8_t> bytes,
                            const char* address) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (inet_pton(AF_INET, address, &to.sin_addr) != 1) throw std::runtime_error("bad address");
  to.sin_port = htons(port);
  sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

std::optional<std::vector<std::uint8_t>> LoopbackSocket::Receive(
    std::chrono::milliseconds timeout) {
  auto arrival = ReceiveFrom(timeout);
  if (!arrival) return std::nullopt;
  return std::move(arrival->bytes);
}

std::optional<LoopbackSocket::Arrival> LoopbackSocket::ReceiveFrom(
    std::chrono::milliseconds timeout) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  Arrival arrival;
  // 65536 bytes holds any UDP datagram. The vector is then shrunk to the size actually received.
  arrival.bytes.resize(65536);
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t n = recvfrom(fd_, arrival.bytes.data(), arrival.bytes.size(), 0,
                             reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return std::nullopt;
  arrival.bytes.resize(static_cast<std::size_t>(n));
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
  arrival.address = dotted;
  arrival.port = ntohs(from.sin_port);
  return arrival;
}

}  // namespace corvane
