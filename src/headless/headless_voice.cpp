/*
 * Builds the headless client's wave devices from its options: the sound card, simulated devices
 * fed by the WAV file or the echo peer, or a split of both when the sound card lacks a microphone
 * or speakers. A repeating timer drains what the simulated devices played into the recording
 * mixer, or discards it, and releases the talk button once the --play file has run out. Attach,
 * called after the core has started, applies the radio-link, VOX and talk settings. Finish stops
 * the timer and writes the recording.
 */
#include "headless/headless_voice.h"

#include <unistd.h>

#include <QMediaDevices>
#include <exception>
#include <filesystem>
#include <utility>

#include "audio/wav_file.h"
#include "headless/capture_wav.h"
#include "headless/split_wave_devices.h"
#include "platform/serial/qt_serial_port.h"
#include "platform/wave/qt_wave_devices.h"

namespace corvane {

namespace {

// How often played audio is collected and the end of the --play file looked for.
constexpr Millis kPollInterval{100};

}  // namespace

HeadlessVoice::HeadlessVoice(Runtime& runtime, const HeadlessOptions& options, std::ostream& errors)
    : runtime_(runtime), options_(options) {
  // The serial port is made before the sound-card choice, so the radio link works on either path.
  if (options.radio_link_channel > 0) serial_ = std::make_unique<QtSerialPort>();
  if (options.UsesSoundCard()) {
    UseSoundCard(errors);
    // On this path there is no mixer. UseSoundCard starts the poll timer only when it needs
    // simulated devices for a missing side.
    return;
  }

  sim_ = std::make_unique<SimWaveDevices>(runtime);
  devices_ = sim_.get();
  if (options.play) {
    std::vector<std::uint8_t> pcm;
    try {
      pcm = ReadCaptureWav(*options.play);
    } catch (const std::exception& e) {
      // Any read or conversion failure is rethrown with the option and file name in front.
      throw EWavFileError("--play " + *options.play + ": " + e.what());
    }
    auto file =
        std::make_unique<MemoryPcmSource>(DeviceFormatOf(CaptureFormat()), std::move(pcm), false);
    // The raw pointer is taken before ownership moves to the simulated devices, so Poll can still
    // ask whether the file has finished.
    file_ = file.get();
    sim_->SetCaptureSource(std::move(file));
  } else if (options.echo) {
    echo_ = std::make_unique<EchoPeer>(runtime, [this](bool on) {
      // The echo peer's timer may run before Attach has set core_.
      if (core_ == nullptr) return;
      on ? core_->PressTalk() : core_->ReleaseTalk();
    });
    sim_->SetCaptureSource(echo_->MakeMicrophone());
  }
  if (options.record) {
    // Written only at the end: a folder it cannot go to is told now, not after the run.
    std::filesystem::path folder = std::filesystem::path(*options.record).parent_path();
    // A bare file name has no parent path, so the current folder is checked.
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK) != 0) {
      throw EWavFileError("--record: cannot write into " + folder.string());
    }
    mixer_.emplace(runtime.now());
  }
  poll_ = std::make_unique<TTimer>(runtime, kPollInterval, true);
  poll_->OnTimer = [this] { Poll(); };
}

HeadlessVoice::~HeadlessVoice() = default;

void HeadlessVoice::UseSoundCard(std::ostream& errors) {
  // Qt's audio backend warns on its own when it finds no sound server; the line below says
  // what that means for this client instead.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const bool microphone = !QMediaDevices::audioInputs().isEmpty();
  const bool speakers = !QMediaDevices::audioOutputs().isEmpty();
  qInstallMessageHandler(previous);
  // devices_ stays null and no timer is made, so the client runs without audio.
  if (!microphone && !speakers) {
    errors << "corvane-headless: no sound card found (no microphone, no speakers): "
              "running without audio\n";
    return;
  }
  sound_card_ = std::make_unique<QtWaveDevices>(runtime_);
  devices_ = sound_card_.get();
  if (microphone && speakers) return;

  // The missing side is a silent microphone or speakers nobody hears.
  sim_ = std::make_unique<SimWaveDevices>(runtime_);
  // The simulated devices take the missing side: a silent microphone, or speakers whose blocks are
  // dropped.
  if (!microphone) {
    errors << "corvane-headless: no microphone found: sending nothing\n";
    split_ = std::make_unique<SplitWaveDevices>(*sim_, *sound_card_);
  } else {
    errors << "corvane-headless: no speakers found: playing nothing\n";
    split_ = std::make_unique<SplitWaveDevices>(*sound_card_, *sim_);
  }
  devices_ = split_.get();
  // No mixer exists on the sound-card path, so this timer only clears the simulated recorder.
  poll_ = std::make_unique<TTimer>(runtime_, kPollInterval, true);
  poll_->OnTimer = [this] { Poll(); };
}

void HeadlessVoice::Attach(ClientCore& core) {
  core_ = &core;
  if (!core.Started() || core.Terminated()) return;
  TSysRecord& sys = core.Sys();
  if (options_.radio_link_channel > 0) {
    sys.RadioLinkActive = true;
    sys.RadioLinkChannel = options_.radio_link_channel;
    sys.RadioLinkPort = options_.serial.value_or(std::string());
  }
  // VOX mode 1 is toggled off so that the held talk button alone decides when to send.
  if ((options_.talk || echo_) && sys.VoxMode == 1) core.ToggleVox();
  if (options_.talk) {
    core.PressTalk();
    talk_held_ = true;
  }
  if (echo_) {
    core.SetDecodedVoiceHandler(
        [this](std::string_view client_id, std::span<const std::uint8_t> pcm) {
          echo_->Heard(std::string(client_id), pcm);
        });
  }
}

void HeadlessVoice::Poll() {
  if (sim_) {
    if (mixer_) {
      mixer_->Drain(sim_->Recorder());
    } else {
      // Without --record, cleared here so that played blocks do not pile up.
      sim_->Recorder().Clear();
    }
  }
  // talk_held_ is cleared first, so the talk button is released only once.
  if (talk_held_ && file_ != nullptr && file_->Finished() && core_ != nullptr) {
    talk_held_ = false;
    core_->ReleaseTalk();
  }
}

bool HeadlessVoice::Finish(std::string& error) {
  // Stopping the timer first means no Poll drains the recorder while the last blocks are
  // collected.
  poll_.reset();
  if (!mixer_) return true;
  // A mixer exists only with --record, which keeps the sound card unused, so sim_ is set here.
  mixer_->Drain(sim_->Recorder());
  mixer_->ExtendTo(runtime_.now());
  try {
    WriteWavFile(*options_.record, WavAudio{CaptureFormat(), mixer_->Bytes()});
  } catch (const EWavFileError& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace corvane
