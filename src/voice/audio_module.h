#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "features/lb_des.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/udp_socket.h"

namespace corvane {

// The audio module: the peer socket `RTP_AUDIO`, bound at creation on a port the system
// chooses, and the channel cipher `LbDES`. The capture and encoder chain of the voice
// transmit path join it later; until then the microphone and encoder calls only keep
// their state.
class TAudio {
 public:
  // `bind_address` empty: every local address.
  TAudio(Runtime& runtime, std::string_view bind_address);
  ~TAudio();
  TAudio(const TAudio&) = delete;
  TAudio& operator=(const TAudio&) = delete;

  bool PeerSocketOpen() const { return RTP_AUDIO->LocalPort() != 0; }
  void SetReceiveHandler(UdpSocket::ReceiveHandler handler);
  // Closes the peer socket: nothing is sent or received any more.
  void Close();

  // Sends from the peer socket; false when it cannot be sent.
  bool SendTo(std::span<const std::uint8_t> data, const Endpoint& to) {
    return RTP_AUDIO->SendTo(data, to);
  }

  // The voice encoder AC_MIC and the capture device MIC.
  void OpenEncoder() { encoder_open_ = true; }
  bool EncoderOpen() const { return encoder_open_; }
  void OpenMicrophone() { microphone_open_ = true; }
  void CloseMicrophone() { microphone_open_ = false; }
  bool MicrophoneOpen() const { return microphone_open_; }

  std::unique_ptr<UdpSocket> RTP_AUDIO;
  TLbDES LbDES;

 private:
  bool encoder_open_ = false;
  bool microphone_open_ = false;
};

}  // namespace corvane
