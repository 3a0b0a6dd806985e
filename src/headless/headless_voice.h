#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/client_core.h"
#include "headless/echo_peer.h"
#include "headless/headless_options.h"
#include "headless/recording_mixer.h"
#include "platform/runtime/timer.h"
#include "platform/serial/serial_port.h"
#include "platform/wave/pcm_source.h"
#include "platform/wave/sim_wave_devices.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// What corvane-headless hears and says, from its voice options: the microphone is a WAV
// file (--play), the echo of what it heard (--echo) or the sound card; what it plays goes
// into a recording (--record) or to the sound card; the talk button is held while the file
// plays (--talk) or while an echo plays; and the radio link keys a serial port (--radio-link
// with --serial). Without --play, --record and --echo the sound card is used; a machine
// without one is told about on `errors` and the client runs without audio.
//
// Made before the client core (which takes Devices() and Serial()), attached once the core
// has started, finished after the loop has ended.
class HeadlessVoice {
 public:
  // Reads the --play file and checks that the --record file's folder takes files; throws
  // EWavFileError when either cannot be used.
  HeadlessVoice(Runtime& runtime, const HeadlessOptions& options, std::ostream& errors);
  ~HeadlessVoice();
  HeadlessVoice(const HeadlessVoice&) = delete;
  HeadlessVoice& operator=(const HeadlessVoice&) = delete;

  // The client's wave devices; null when it runs without audio.
  WaveDevices* Devices() const { return devices_; }
  // The radio link's port; null without --radio-link.
  SerialPort* Serial() const { return serial_.get(); }

  // After the core has started: the radio link settings, VOX off and the talk button for
  // --talk and --echo, the echo's ear on every peer's decoded voice.
  void Attach(ClientCore& core);
  // Writes the --record file, if any. Returns false with the reason in `error` when it
  // cannot be written.
  bool Finish(std::string& error);

 private:
  void UseSoundCard(std::ostream& errors);
  void Poll();

  Runtime& runtime_;
  const HeadlessOptions& options_;
  ClientCore* core_ = nullptr;

  std::unique_ptr<EchoPeer> echo_;
  MemoryPcmSource* file_ = nullptr;  // the --play file, owned by the simulated devices
  std::unique_ptr<SimWaveDevices> sim_;
  std::unique_ptr<WaveDevices> sound_card_;
  std::unique_ptr<WaveDevices> split_;
  WaveDevices* devices_ = nullptr;
  std::unique_ptr<SerialPort> serial_;

  std::optional<RecordingMixer> mixer_;
  bool talk_held_ = false;
  // Drains the played blocks into the recording (or drops them) and releases the talk
  // button at the end of the file.
  std::unique_ptr<TTimer> poll_;
};

}  // namespace corvane
