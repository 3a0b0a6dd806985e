/*
 * Tests Settings, which fills a TSysRecord from one section of a settings store and writes it
 * back. Each test drives a Settings bound to the fixture's record and in-memory store, with the
 * section "Client" and APPDATA faked, so the data folder is known. A second TLbDES keyed from the
 * same pass phrase yields the text a save should write for channel values, so the stored form is
 * checked without reaching into Settings. The tests cover the defaults, the field widths, lenient
 * reading of values stored as the other kind, round trips and stored kinds, the Encrypt flag for
 * older stores, values that fail to decipher, and failed opens and writes.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include "platform/store/memory_settings_store.h"
#include "shell/fake_env.h"

namespace corvane {
namespace {

constexpr std::string_view kSection = "Client";

// Every key SaveSettings writes, in the order it writes them.
const std::vector<std::string> kSaveOrder = {
    "Encrypt",          "UserName",      "Left",          "Top",           "PlaySounds",
    "FirewallMsg",      "ShowHints",     "PrivateOnly",   "ChannelKey001", "ChannelKey002",
    "ChannelKey003",    "ChannelEnc001", "ChannelEnc002", "ChannelEnc003", "FirstName",
    "LastName",         "Country",       "Gender",        "Caption",       "RadioLinkActive",
    "RadioLinkChannel", "ServerHost",    "RadioLinkPort", "LowLatency",    "FlagBaseUrl",
    "RadioLinkTimeout", "PttSwitchPort"};

// The six keys whose values are stored enciphered, in the same order ChannelValues uses.
const std::vector<std::string> kChannelKeys = {"ChannelKey001", "ChannelKey002", "ChannelKey003",
                                               "ChannelEnc001", "ChannelEnc002", "ChannelEnc003"};

// Collects the six channel fields in kChannelKeys order, so a whole set compares as one vector.
std::vector<std::string> ChannelValues(const TSysRecord& sys) {
  return {sys.ChannelKey001, sys.ChannelKey002, sys.ChannelKey003,
          sys.ChannelEnc001, sys.ChannelEnc002, sys.ChannelEnc003};
}

class SettingsTest : public testing::Test {
 protected:
  // Keyed like the settings cipher, so EncipherText here gives exactly what a save must store.
  SettingsTest() { cipher_.SetKeyFromPhrase(kSettingsPassPhrase); }

  std::optional<StoredValue> Stored(std::string_view key) const {
    return store_.Get(kSection, key);
  }
  // A missing or integer value gives "<not text>", so a comparison fails instead of std::get
  // throwing.
  std::string StoredText(std::string_view key) const {
    const auto value = Stored(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return "<not text>";
    return std::get<std::string>(*value);
  }

  TSysRecord sys_;
  MemorySettingsStore store_;
  // Declared after sys_ and store_, which are therefore constructed before Settings takes its
  // references to them.
  Settings settings_{sys_, store_, std::string(kSection), FakeEnv({{"APPDATA", "/appdata"}})};
  TLbDES cipher_;  // keyed as the settings cipher, independently of it
};

// Every field is first set to a non-default value, so any field LoadSettings leaves unassigned
// shows up.
TEST_F(SettingsTest, AFreshStoreGivesTheDefaults) {
  // Leftovers in the record are all replaced.
  sys_.Encrypt = sys_.PrivateOnly = sys_.RadioLinkActive = true;
  sys_.Left = sys_.Top = sys_.RadioLinkChannel = 99;
  sys_.FirstName = "x";
  sys_.Caption = "x";
  sys_.ChannelKey002 = sys_.ChannelEnc003 = "x";
  std::string name_seen_by_hook;
  int refreshes = 0;
  // The hook must run once per load, after the defaults are in the record and after the store has
  // been closed.
  settings_.SetRefreshHook([&] {
    ++refreshes;
    name_seen_by_hook = sys_.UserName.str();
    EXPECT_FALSE(store_.IsOpen());
  });

  settings_.LoadSettings();

  EXPECT_FALSE(sys_.Encrypt);
  EXPECT_EQ(sys_.UserName.view(), "No Name");
  EXPECT_EQ(sys_.Left, 10);
  EXPECT_EQ(sys_.Top, 10);
  EXPECT_TRUE(sys_.PlaySounds);
  EXPECT_TRUE(sys_.FirewallMsg);
  EXPECT_TRUE(sys_.ShowHints);
  EXPECT_FALSE(sys_.PrivateOnly);
  EXPECT_TRUE(sys_.FirstName.empty() && sys_.LastName.empty() && sys_.Country.empty() &&
              sys_.Gender.empty() && sys_.Caption.empty());
  EXPECT_FALSE(sys_.RadioLinkActive);
  EXPECT_EQ(sys_.RadioLinkChannel, 0);
  EXPECT_EQ(sys_.ServerHost, kDefaultServerHost);
  EXPECT_EQ(sys_.RadioLinkPort, kDefaultRadioLinkPort);
  EXPECT_FALSE(sys_.LowLatency);
  EXPECT_EQ(sys_.FlagBaseUrl, "");  // the flag service beside the server
  EXPECT_EQ(sys_.RadioLinkTimeout, 180);
  EXPECT_EQ(sys_.PttSwitchPort, "");  // no foot switch
  // Six empty strings: no channel keys and no channel phrases.
  EXPECT_EQ(ChannelValues(sys_), std::vector<std::string>(6));
  EXPECT_EQ(sys_.AppDataFolder, "/appdata");
  EXPECT_EQ(settings_.ProfilePhotoFile(), "/appdata/CVProfile.Img");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(name_seen_by_hook, "No Name");
  // Opening the store more than once for one load would fail this.
  EXPECT_EQ(store_.sessions(), 1);
  EXPECT_FALSE(store_.IsOpen());
}

// Each text is cut to its field's width: 15 for UserName, 20 FirstName, 30 LastName, 50 Country, 6
// Gender and 100 Caption; the distinct leading characters make a cut at the wrong place visible
// for the short fields.
TEST_F(SettingsTest, StoredTextsAreCutToTheirFieldWidth) {
  const std::string long_text =
      std::string("0123456789abcdefghijklmnopqrstuvwxyz") + std::string(300, 'z');
  for (const char* key : {"UserName", "FirstName", "LastName", "Country", "Gender", "Caption"}) {
    store_.PutText(kSection, key, long_text);
  }
  settings_.LoadSettings();
  EXPECT_EQ(sys_.UserName.view(), long_text.substr(0, 15));
  EXPECT_EQ(sys_.FirstName.view(), long_text.substr(0, 20));
  EXPECT_EQ(sys_.LastName.view(), long_text.substr(0, 30));
  EXPECT_EQ(sys_.Country.view(), long_text.substr(0, 50));
  EXPECT_EQ(sys_.Gender.view(), long_text.substr(0, 6));
  EXPECT_EQ(sys_.Caption.view(), long_text.substr(0, 100));
}

// A value of the other kind still loads: a nonzero integer flag reads true, a non-numeric text
// gives the key's default, numeric text is parsed, and an integer read into a text field becomes
// its decimal digits. Positions are taken unclamped, and a negative time-out falls back to 180.
TEST_F(SettingsTest, ValuesOfAnyKindReadByTheKindRules) {
  store_.PutInteger(kSection, "PlaySounds", 5);    // written by another tool
  store_.PutText(kSection, "ShowHints", "yes");    // not a number: default true
  store_.PutText(kSection, "PrivateOnly", "yes");  // not a number: default false
  store_.PutText(kSection, "FirewallMsg", "0");
  store_.PutText(kSection, "Left", "-3000");  // applied as stored, off screen or not
  store_.PutInteger(kSection, "Top", 70000);
  store_.PutText(kSection, "RadioLinkChannel", "abc");
  store_.PutInteger(kSection, "UserName", 42);
  store_.PutInteger(kSection, "RadioLinkTimeout", -5);  // only 0 turns the time-out off
  settings_.LoadSettings();
  EXPECT_TRUE(sys_.PlaySounds);
  EXPECT_TRUE(sys_.ShowHints);
  EXPECT_FALSE(sys_.PrivateOnly);
  EXPECT_FALSE(sys_.FirewallMsg);
  EXPECT_EQ(sys_.Left, -3000);
  EXPECT_EQ(sys_.Top, 70000);
  EXPECT_EQ(sys_.RadioLinkChannel, 0);
  EXPECT_EQ(sys_.UserName.view(), "42");
  EXPECT_EQ(sys_.RadioLinkTimeout, 180);
}

// A save keeps the kind a key already has: Top was text, so 300 goes back as text "300", while
// Left, absent before, is written as an integer; flags are always written as text "0" or "1".
TEST_F(SettingsTest, SaveWritesEveryFieldInItsKindAndLoadReadsItBack) {
  store_.PutText(kSection, "Top", "5");  // an integer stored as text stays text
  settings_.LoadSettings();
  sys_.UserName = "Alias";
  sys_.Left = -20;
  sys_.Top = 300;
  sys_.PlaySounds = false;
  sys_.FirewallMsg = false;
  sys_.ShowHints = false;
  sys_.PrivateOnly = true;
  sys_.FirstName = "First";
  sys_.LastName = "Last";
  sys_.Country = "Country";
  sys_.Gender = "Female";
  // Equals signs, brackets, a semicolon and quotes must come back unchanged.
  sys_.Caption = "Caption = [x]; \"quoted\"";
  sys_.RadioLinkActive = true;
  sys_.RadioLinkChannel = 17;
  sys_.ChannelKey001 = "E123456789";
  sys_.ChannelKey002 = "P22";
  // Non-printable bytes and a phrase over 32 characters must survive the cipher round trip.
  sys_.ChannelEnc001 = std::string("any bytes \x01\xFF and a phrase longer than 32 chars");
  sys_.ChannelEnc003 = "eight ch";
  sys_.ServerHost = "203.0.113.9";
  sys_.RadioLinkPort = "/dev/ttyUSB1";
  sys_.LowLatency = true;
  sys_.FlagBaseUrl = "http://flags.example.org:8080/";
  sys_.RadioLinkTimeout = 0;
  sys_.PttSwitchPort = "/dev/ttyUSB2";
  ASSERT_TRUE(settings_.SaveSettings());
  EXPECT_FALSE(store_.IsOpen());

  EXPECT_EQ(Stored("Encrypt"), StoredValue(std::string("1")));
  EXPECT_EQ(Stored("UserName"), StoredValue(std::string("Alias")));
  EXPECT_EQ(Stored("Left"), StoredValue(std::int32_t{-20}));
  EXPECT_EQ(Stored("Top"), StoredValue(std::string("300")));
  EXPECT_EQ(Stored("PlaySounds"), StoredValue(std::string("0")));
  EXPECT_EQ(Stored("PrivateOnly"), StoredValue(std::string("1")));
  EXPECT_EQ(Stored("RadioLinkActive"), StoredValue(std::string("1")));
  EXPECT_EQ(Stored("RadioLinkChannel"), StoredValue(std::int32_t{17}));
  EXPECT_EQ(Stored("RadioLinkPort"), StoredValue(std::string("/dev/ttyUSB1")));
  EXPECT_EQ(Stored("LowLatency"), StoredValue(std::string("1")));
  EXPECT_EQ(Stored("RadioLinkTimeout"), StoredValue(std::int32_t{0}));
  EXPECT_EQ(Stored("PttSwitchPort"), StoredValue(std::string("/dev/ttyUSB2")));
  // Only this channel value is compared with its cipher text here; the others are checked by
  // reading them back.
  EXPECT_EQ(StoredText("ChannelKey001"), cipher_.EncipherText("E123456789"));

  // Copied before the record is cleared, so the reload can be compared with what was saved.
  const TSysRecord saved = sys_;
  sys_ = TSysRecord();
  settings_.LoadSettings();
  EXPECT_TRUE(sys_.Encrypt);
  EXPECT_EQ(sys_.UserName.view(), "Alias");
  EXPECT_EQ(sys_.Left, -20);
  EXPECT_EQ(sys_.Top, 300);
  EXPECT_FALSE(sys_.PlaySounds || sys_.FirewallMsg || sys_.ShowHints);
  EXPECT_TRUE(sys_.PrivateOnly && sys_.RadioLinkActive);
  EXPECT_EQ(sys_.FirstName.view(), "First");
  EXPECT_EQ(sys_.LastName.view(), "Last");
  EXPECT_EQ(sys_.Country.view(), "Country");
  EXPECT_EQ(sys_.Gender.view(), "Female");
  EXPECT_EQ(sys_.Caption.view(), saved.Caption.view());
  EXPECT_EQ(sys_.RadioLinkChannel, 17);
  EXPECT_EQ(sys_.ServerHost, "203.0.113.9");
  EXPECT_EQ(sys_.RadioLinkPort, "/dev/ttyUSB1");
  EXPECT_TRUE(sys_.LowLatency);
  EXPECT_EQ(sys_.FlagBaseUrl, "http://flags.example.org:8080/");
  EXPECT_EQ(sys_.RadioLinkTimeout, 0);
  EXPECT_EQ(sys_.PttSwitchPort, "/dev/ttyUSB2");
  EXPECT_EQ(ChannelValues(sys_), ChannelValues(saved));
}

// A save enciphers even empty channel values; each stored text has 12 characters, the base64 form
// of one 8-byte block.
TEST_F(SettingsTest, EmptyChannelValuesAreStoredProtectedToo) {
  settings_.LoadSettings();
  ASSERT_TRUE(settings_.SaveSettings());
  for (const auto& key : kChannelKeys) {
    EXPECT_EQ(StoredText(key), cipher_.EncipherText("")) << key;
    EXPECT_EQ(StoredText(key).size(), 12u) << key;
  }
  // The leftover must be replaced by the stored value, which deciphers to empty.
  sys_.ChannelKey001 = "leftover";
  settings_.LoadSettings();
  EXPECT_EQ(ChannelValues(sys_), std::vector<std::string>(6));
}

// A store written before channel values were protected: no "Encrypt", or "Encrypt" = 0.
class PlainChannelValues : public SettingsTest,
                           public testing::WithParamInterface<std::optional<StoredValue>> {};

// An Encrypt that is absent, text "0" or integer 0 means the channel values were stored plain:
// they load verbatim, and the next save enciphers them and sets Encrypt to "1", after which a load
// deciphers them.
TEST_P(PlainChannelValues, AreReadAsTheyAreAndProtectedByTheNextSave) {
  // Writes the flag in the parameter's kind, or leaves it unwritten for nullopt.
  if (GetParam()) {
    const auto& flag = *GetParam();
    if (const auto* text = std::get_if<std::string>(&flag)) {
      store_.PutText(kSection, "Encrypt", *text);
    } else {
      store_.PutInteger(kSection, "Encrypt", std::get<std::int32_t>(flag));
    }
  }
  store_.PutText(kSection, "ChannelKey001", "ABC123");
  store_.PutText(kSection, "ChannelEnc002", "open sesame");

  settings_.LoadSettings();
  EXPECT_FALSE(sys_.Encrypt);
  EXPECT_EQ(sys_.ChannelKey001, "ABC123");
  EXPECT_EQ(sys_.ChannelEnc002, "open sesame");

  ASSERT_TRUE(settings_.SaveSettings());
  EXPECT_EQ(StoredText("Encrypt"), "1");
  EXPECT_EQ(StoredText("ChannelKey001"), cipher_.EncipherText("ABC123"));
  EXPECT_EQ(StoredText("ChannelEnc002"), cipher_.EncipherText("open sesame"));

  sys_ = TSysRecord();
  settings_.LoadSettings();
  EXPECT_TRUE(sys_.Encrypt);
  EXPECT_EQ(sys_.ChannelKey001, "ABC123");
  EXPECT_EQ(sys_.ChannelEnc002, "open sesame");
}

// The three ways a store can say its channel values are plain.
INSTANTIATE_TEST_SUITE_P(EncryptFlag, PlainChannelValues,
                         testing::Values(std::nullopt, StoredValue(std::string("0")),
                                         StoredValue(std::int32_t{0})));

// A stored value that fails to decode, decodes too short, was altered, or was enciphered under
// another key loads as empty; saves keep writing its stored text back while the field stays empty,
// and only a new value replaces it.
TEST_F(SettingsTest, AChannelValueThatDoesNotUnprotectIsKeptUntilReplaced) {
  std::string edited = cipher_.EncipherText("CODE1");
  // Swapping the first character for another base64 letter keeps the length but changes the
  // deciphered bytes.
  edited[0] = edited[0] == 'A' ? 'B' : 'A';
  TLbDES other;
  other.SetKeyFromPhrase("another pass phrase");
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"ChannelKey001", "not base64 !"},                 // fails to decode
      {"ChannelKey002", "QUJD"},                         // decodes to too few bytes
      {"ChannelKey003", edited},                         // deciphers to other bytes
      {"ChannelEnc001", other.EncipherText("phrase")}};  // protected under another key
  store_.PutText(kSection, "Encrypt", "1");
  for (const auto& [key, text] : broken) store_.PutText(kSection, key, text);
  store_.PutText(kSection, "ChannelEnc002", cipher_.EncipherText("good"));
  // Reading 7 shows the bad channel values did not end the load early.
  store_.PutInteger(kSection, "RadioLinkChannel", 7);  // read after the channel values' turn

  settings_.LoadSettings();
  // Only ChannelEnc002 deciphers; each broken value reads as empty.
  EXPECT_EQ(ChannelValues(sys_), (std::vector<std::string>{"", "", "", "", "good", ""}));
  EXPECT_EQ(sys_.RadioLinkChannel, 7);

  ASSERT_TRUE(settings_.SaveSettings());
  for (const auto& [key, text] : broken) EXPECT_EQ(StoredText(key), text) << key;
  ASSERT_TRUE(settings_.SaveSettings());  // and again, while nothing new is set
  for (const auto& [key, text] : broken) EXPECT_EQ(StoredText(key), text) << key;

  sys_.ChannelKey001 = "NEW";
  ASSERT_TRUE(settings_.SaveSettings());
  EXPECT_EQ(StoredText("ChannelKey001"), cipher_.EncipherText("NEW"));
  // ChannelKey002's field is still empty, so its stored text is written back unchanged.
  EXPECT_EQ(StoredText("ChannelKey002"), "QUJD");

  settings_.LoadSettings();
  EXPECT_EQ(sys_.ChannelKey001, "NEW");
}

// When the store cannot be opened at load, the record gets the defaults and the next save returns
// false without writing anything, not even Encrypt, so the defaults never replace what is stored;
// a later successful load allows saving again.
TEST_F(SettingsTest, AStoreThatCouldNotBeOpenedAtLoadIsNotOverwrittenWithDefaults) {
  store_.PutText(kSection, "UserName", "Ann");
  store_.PutText(kSection, "ChannelKey001", "P102");
  // Only the next open fails; the load after it succeeds.
  store_.FailOpens(1);
  settings_.LoadSettings();
  EXPECT_EQ(sys_.UserName.view(), "No Name");
  EXPECT_FALSE(settings_.SaveSettings());
  EXPECT_EQ(StoredText("UserName"), "Ann");
  EXPECT_EQ(StoredText("ChannelKey001"), "P102");
  EXPECT_FALSE(Stored("Encrypt").has_value());

  settings_.LoadSettings();  // readable again: saving works again
  EXPECT_EQ(sys_.UserName.view(), "Ann");
  EXPECT_TRUE(settings_.SaveSettings());
  EXPECT_EQ(StoredText("UserName"), "Ann");
}

// For each number of allowed writes from none to all 27, a save on a fresh store writes exactly
// the first that many keys of kSaveOrder, stops at the failed write and returns true only if
// nothing failed; the store is closed either way.
TEST_F(SettingsTest, AFailedWriteEndsSaveAndLaterValuesKeepTheirStoredState) {
  settings_.LoadSettings();
  for (std::size_t allowed = 0; allowed <= kSaveOrder.size(); ++allowed) {
    MemorySettingsStore store;
    // A fresh store and Settings each round, so no earlier round's values are counted; this
    // Settings saves without a load of its own.
    Settings settings(sys_, store, std::string(kSection), FakeEnv({}));
    store.FailWritesAfter(static_cast<int>(allowed));
    EXPECT_EQ(settings.SaveSettings(), allowed == kSaveOrder.size()) << allowed;
    EXPECT_FALSE(store.IsOpen());
    for (std::size_t i = 0; i < kSaveOrder.size(); ++i) {
      EXPECT_EQ(store.Get(kSection, kSaveOrder[i]).has_value(), i < allowed)
          << kSaveOrder[i] << " with " << allowed << " writes allowed";
    }
  }
}

}  // namespace
}  // namespace corvane
