/*
 * Checks how the flag download base is chosen. A usable http or https setting is kept as given;
 * anything else falls back to the server's host on port 7780. Flag image paths are then placed
 * beneath that base.
 */
#include "shell/flag_base_url.h"

#include <gtest/gtest.h>

#include "shell/flag_fetcher.h"

namespace corvane {
namespace {

TEST(FlagBaseUrl, TheSettingWhenItIsAnHttpAddressElseTheServersHostOnTheFlagPort) {
  const struct {
    const char* setting;
    const char* server_host;
    const char* base;
  } cases[] = {
      {"", "rendezvous.corvane.net", "http://rendezvous.corvane.net:7780/"},
      {"", "192.0.2.7", "http://192.0.2.7:7780/"},
      {"http://flags.example.org/", "192.0.2.7", "http://flags.example.org/"},
      {"https://example.org:8443/corvane", "192.0.2.7", "https://example.org:8443/corvane"},
      // Not an address the downloader can use: the default.
      {"flags.example.org", "192.0.2.7", "http://192.0.2.7:7780/"},
      {"ftp://flags.example.org/", "192.0.2.7", "http://192.0.2.7:7780/"},
      {"http://", "192.0.2.7", "http://192.0.2.7:7780/"},
      {"http://exa mple.org/", "192.0.2.7", "http://192.0.2.7:7780/"},
  };
  // Each row gives the setting, the server host and the expected base; the trace names the setting
  // of a failing row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(FlagBaseUrl(c.setting, c.server_host).toString().toStdString(), c.base);
  }
}

TEST(FlagBaseUrl, FlagPathsGoUnderTheBase) {
  // The country name is percent-encoded into the path, so the space in "United States" becomes
  // %20. In the second case the setting's own path is kept and the empty host plays no part.
  EXPECT_EQ(FlagFetcher(FlagBaseUrl("", "127.0.0.1")).FlagUrl("United States").toEncoded(),
            "http://127.0.0.1:7780/images/flags/United%20States.jpg");
  EXPECT_EQ(FlagFetcher(FlagBaseUrl("http://h/base/", "")).FlagUrl("Canada").toEncoded(),
            "http://h/base/images/flags/Canada.jpg");
}

}  // namespace
}  // namespace corvane
