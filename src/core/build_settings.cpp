#include "build_settings.h"

#include "platform/services.h"

#include <QUrl>

#include <algorithm>

namespace hm {
namespace {

QString setting(const char* name, const char* built) {
  QString value = QString::fromUtf8(built);
  if (Environment* env = services().environment) {
    if (const auto overridden = env->value(QString::fromLatin1(name))) value = *overridden;
  }
  return value.trimmed();
}

QString withSlash(QString url) {
  if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
  return url;
}

}  // namespace

bool siteUrlAcceptable(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  // Plain http only for a site on this computer: the tests' own server.
  const QString host = parsed.host().toLower();
  if (host == QLatin1String("localhost") || host == QLatin1String("::1")) return true;
  const QStringList parts = host.split(QLatin1Char('.'));
  if (parts.size() != 4 || parts[0] != QLatin1String("127")) return false;
  return std::all_of(parts.begin(), parts.end(), [](const QString& p) {
    bool ok = false;
    const int n = p.toInt(&ok);
    return ok && n >= 0 && n <= 255;
  });
}

QString siteUrl() {
  const QString site = setting("HOLLOWMERE_SITE_URL", HOLLOWMERE_SITE_URL);
  // The address becomes the licence page and the support portal that the browser opens: anything
  // but a web address (javascript:, file:) falls back to the maker's own.
  if (siteUrlAcceptable(site)) return withSlash(site);
  return withSlash(QString::fromUtf8(HOLLOWMERE_SITE_URL).trimmed());
}

QString updateUrl() { return withSlash(setting("HOLLOWMERE_UPDATE_URL", HOLLOWMERE_UPDATE_URL)); }

QString updateKey() { return QString::fromLatin1(HOLLOWMERE_UPDATE_KEY).trimmed(); }

}  // namespace hm
