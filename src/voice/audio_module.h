#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "audio/audio_control_source.h"
#include "audio/audio_convertor.h"
#include "audio/audio_in.h"
#include "features/lb_des.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "platform/runtime/udp_socket.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// The audio module: the peer socket `RTP_AUDIO`, bound at creation on a port the system
// chooses; the channel cipher `LbDES`; the capture chain of the transmit path (microphone
// `MIC`, encoder `AC_MIC`, level tap `CS_MIC`, transmit period `TXTrigger`) and the receive
// indication `RXTrigger` with the playback tap `CS_Play`; and the voice state both paths
// share. The behaviour lives in VoiceTransmitter and VoiceReceiver, which set the events.
//
// Without wave devices there is no MIC: opening the microphone only keeps its state.
class TAudio {
 public:
  // `bind_address` empty: every local address. `devices` may be null; it must outlive the
  // module otherwise.
  TAudio(Runtime& runtime, std::string_view bind_address, WaveDevices* devices = nullptr);
  ~TAudio();
  TAudio(const TAudio&) = delete;
  TAudio& operator=(const TAudio&) = delete;

  bool PeerSocketOpen() const { return RTP_AUDIO->LocalPort() != 0; }
  void SetReceiveHandler(UdpSocket::ReceiveHandler handler);
  // Closes the microphone and the peer socket: nothing is captured, sent or received any more.
  void Close();

  // Sends from the peer socket; false when it cannot be sent.
  bool SendTo(std::span<const std::uint8_t> data, const Endpoint& to) {
    return RTP_AUDIO->SendTo(data, to);
  }

  // Opens the encoder AC_MIC (PCM to GSM 06.10) when it is not active.
  void OpenEncoder();
  bool EncoderOpen() const { return AC_MIC.Active(); }
  // Opens or closes the capture device MIC; a failure to open raises the device's error
  // and leaves it closed.
  void OpenMicrophone();
  void CloseMicrophone();
  bool MicrophoneOpen() const { return MIC ? MIC->Active() : microphone_open_; }

  WaveDevices* Devices() const { return devices_; }

  std::unique_ptr<UdpSocket> RTP_AUDIO;
  TLbDES LbDES;
  std::unique_ptr<TdeAudioIn> MIC;  // null without wave devices
  TdeAudioConvertor AC_MIC;
  TdeAudioControlSource CS_MIC;  // observes MIC
  TTimer TXTrigger;              // enabled at creation
  TTimer RXTrigger;
  TdeAudioControlSource CS_Play;  // follows the player of the peer heard last

  // Voice state. Transmitting: a buffer was sent in the current TXTrigger period.
  bool Transmitting = false;
  std::int32_t VoxFloor = 1;
  std::int32_t VoxThreshold = 1 + 3000;

 private:
  WaveDevices* devices_;
  bool microphone_open_ = false;
};

}  // namespace corvane
