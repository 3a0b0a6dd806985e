/*
 * Sets up one voice module: a UDP socket bound at construction, transmit and receive triggers, an
 * optional microphone and the microphone-to-GSM encoder settings. Without WaveDevices no
 * microphone is made, yet microphone_open_ still follows OpenMicrophone and CloseMicrophone. Close
 * disables both triggers, detaches the receive handler and closes the socket before closing the
 * microphone.
 */
#include "voice/audio_module.h"

#include <utility>

#include "voice/voice_constants.h"

namespace corvane {

TAudio::TAudio(Runtime& runtime, std::string_view bind_address, WaveDevices* devices)
    : RTP_AUDIO(runtime.CreateUdpSocket()),
      TXTrigger(runtime, kTransmitPeriod, true),
      RXTrigger(runtime, kReceiveIndication, false),
      devices_(devices) {
  RTP_AUDIO->Bind(bind_address, 0);
  if (devices_ != nullptr) {
    MIC = std::make_unique<TdeAudioIn>(*devices_);
    MIC->SetFormat(MicrophoneFormat());
    MIC->SetBufferCount(kMicrophoneBufferCount);
    MIC->SetBufferSize(kVoiceBufferSize);
    MIC->SetAutoAdjustBufferSize(false);
    MIC->SetAutoOpen(false);
    CS_MIC.SetAudioSource(MIC.get());
  }
  // The playback tap only feeds a level display: without one it costs nothing.
  CS_Play.SetRestsUnwatched(true);
  // The encoder is only configured here; OpenEncoder opens it later.
  AC_MIC.SetFormatIn(MicrophoneFormat());
  AC_MIC.SetFormatOut(VoiceGsmFormat());
  AC_MIC.SetRequestRealTime(false);
}

TAudio::~TAudio() {
  try {
    // A destructor must not let an exception escape, so a throwing Close is swallowed here.
    Close();
  } catch (...) {
    // The device refused to close; it goes with the module all the same.
  }
}

void TAudio::SetReceiveHandler(UdpSocket::ReceiveHandler handler) {
  RTP_AUDIO->SetReceiveHandler(std::move(handler));
}

void TAudio::Close() {
  TXTrigger.SetEnabled(false);
  RXTrigger.SetEnabled(false);
  RTP_AUDIO->SetReceiveHandler(nullptr);
  RTP_AUDIO->Close();
  CloseMicrophone();
}

void TAudio::OpenEncoder() {
  // Checking Active keeps a repeated call from opening the encoder twice.
  if (!AC_MIC.Active()) AC_MIC.Open();
}

void TAudio::OpenMicrophone() {
  if (MIC) MIC->Open();
  microphone_open_ = true;
}

void TAudio::CloseMicrophone() {
  // Clearing the flag before MIC->Close leaves it reading closed even if closing throws.
  microphone_open_ = false;
  if (MIC) MIC->Close();
}

}  // namespace corvane
