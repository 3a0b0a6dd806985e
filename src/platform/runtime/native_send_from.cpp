/*
 * Sends a UDP datagram with a chosen source address through sendmsg and an IP_PKTINFO control
 * message on Linux; elsewhere it reports that it cannot.
 */
#include "platform/runtime/native_send_from.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace corvane {

std::optional<bool> NativeSendFrom(std::intptr_t descriptor, std::span<const std::uint8_t> data,
                                   const Endpoint& to, Ipv4 local) {
#if defined(__linux__) && defined(IP_PKTINFO)
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_addr.s_addr = htonl(to.address.value);
  destination.sin_port = htons(to.port);
  iovec part{const_cast<std::uint8_t*>(data.data()), data.size()};
  // Zeroed and aligned for cmsghdr, with room for exactly one in_pktinfo.
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = &destination;
  message.msg_namelen = sizeof destination;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  // ipi_ifindex stays 0, so ipi_spec_dst and not an interface's primary address is taken as the
  // source.
  info.ipi_spec_dst.s_addr = htonl(local.value);
  std::memcpy(CMSG_DATA(header), &info, sizeof info);
  ssize_t sent;
  do {
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE; an interrupted call is retried.
    sent = sendmsg(static_cast<int>(descriptor), &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A failed or short send gives false.
  return sent == static_cast<ssize_t>(data.size());
#else
  (void)descriptor;
  (void)data;
  (void)to;
  (void)local;
  return std::nullopt;
#endif
}

}  // namespace corvane
