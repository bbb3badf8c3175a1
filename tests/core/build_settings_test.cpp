#include "core/build_settings.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

TEST(SiteUrl, OnlyHttpsOrThisComputerOverridesTheBuiltInSite) {
  test::FakeServices fakes;
  // Read before any override is set, so each refused case below can be compared with it.
  const QString builtIn = siteUrl();
  const std::pair<const char*, const char*> cases[] = {
      {"https://bins.test", "https://bins.test/"},
      {"HTTPS://bins.test/path/", "HTTPS://bins.test/path/"},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123/"},
      {"http://localhost:8123/", "http://localhost:8123/"},
      {"http://bins.test", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"https://", nullptr},
      {"https://user@bins.test", nullptr},
      {"http://127.0.0.1.bins.test", nullptr},
      {"not an address", nullptr},
  };
  for (const auto& [in, out] : cases) {
    fakes.environment.values[QStringLiteral("HOLLOWMERE_SITE_URL")] = QString::fromLatin1(in);
    EXPECT_EQ(siteUrl(), out ? QString::fromLatin1(out) : builtIn) << in;
  }
}

}  // namespace
}  // namespace hm
