/*
 * Tests AudioResultMessage, which maps an audio result code to a fixed text, puts any context in
 * front followed by CR LF, and gives unlisted codes a text that carries the number. It also tests
 * CheckAudioResult, which raises the given error class with that message for any code but success,
 * and the order in which the error classes derive from one another.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/audio_errors.h"

namespace corvane {
namespace {

struct ResultRow {
  MMRESULT result;
  const char* text;
};

// Codes 34 and 514 share one text. The unlisted codes, including the largest 32-bit value, fall
// back to the numbered message.
const ResultRow kRows[] = {
    {2, "Bad device ID."},
    {3, "Driver not enabled."},
    {4, "Device already allocated."},
    {5, "The specified handle is invalid."},
    {6, "A suitable driver is not available to provide valid format selections."},
    {7, "The system is unable to allocate resources."},
    {8, "Function not supported."},
    {10, "At least one flag is invalid."},
    {11, "At least one parameter is invalid."},
    {12, "Device handle in use."},
    {32, "The selected audio format is not supported on this machine."},
    {33, "Audio device is still playing."},
    {34, "Cannot perform this action on a header that has not been prepared."},
    {35, "Device is synchronous."},
    {512, "The requested operation cannot be performed."},
    {513, "The conversion stream is already in use."},
    {514, "Cannot perform this action on a header that has not been prepared."},
    {1, "An unexpected error has occurred (code #1)."},
    {9, "An unexpected error has occurred (code #9)."},
    {13, "An unexpected error has occurred (code #13)."},
    {515, "An unexpected error has occurred (code #515)."},
    {4294967295u, "An unexpected error has occurred (code #4294967295)."},
};

TEST(AudioErrors, EveryResultHasItsText) {
  for (const ResultRow& row : kRows) {
    SCOPED_TRACE(row.result);
    EXPECT_EQ(AudioResultMessage(row.result, ""), row.text);
    // A non-empty context comes first, followed by "\r\n".
    EXPECT_EQ(AudioResultMessage(row.result, "Ctx."), std::string("Ctx.\r\n") + row.text);
  }
}

TEST(AudioErrors, SuccessRaisesNothing) {
  EXPECT_NO_THROW(CheckAudioResult<EACMError>(MMSYSERR_NOERROR, "anything"));
}

TEST(AudioErrors, CheckRaisesTheGivenClassWithContext) {
  try {
    CheckAudioResult<EACMAudioInError>(WAVERR_BADFORMAT, "Error opening audio device for input.");
    FAIL() << "nothing raised";
  } catch (const EACMAudioInError& e) {
    EXPECT_STREQ(e.what(),
                 "Error opening audio device for input.\r\n"
                 "The selected audio format is not supported on this machine.");
  }
  try {
    CheckAudioResult<EACMConversionError>(9, "");
    FAIL() << "nothing raised";
  } catch (const EACMConversionError& e) {
    EXPECT_STREQ(e.what(), "An unexpected error has occurred (code #9).");
  }
}

// Each line checks that the class raised can be caught as the ancestor named.
TEST(AudioErrors, FamilyDerivesFromEACMError) {
  EXPECT_THROW(CheckAudioResult<EACMAudioOutError>(2, ""), EACMAudioIOError);
  EXPECT_THROW(CheckAudioResult<EOscilloscopeError>(2, ""), EACMControlError);
  EXPECT_THROW(CheckAudioResult<EACMCodecError>(2, ""), EACMError);
  EXPECT_THROW(CheckAudioResult<EACMAudioInError>(2, ""), std::runtime_error);
}

}  // namespace
}  // namespace corvane
