#pragma once

#include <QString>

namespace hm {

// The maker's web site (https), from the build and overridable by HOLLOWMERE_SITE_URL in the
// environment when that is an https address (http only on this computer, for tests); any other
// value falls back to the built-in address. Always ends in "/".
QString siteUrl();

// Whether `url` may serve as the maker's site: https, or http on a loopback host.
bool siteUrlAcceptable(const QString& url);

// The base address of the update source, ending in "/", or empty when this copy has none.
// Overridable by HOLLOWMERE_UPDATE_URL in the environment.
QString updateUrl();

// The base64 Ed25519 public key that the installers of this copy are signed with, or empty when
// they are not checked. Only the build sets it: a key that the environment could replace or
// remove would prove nothing.
QString updateKey();

}  // namespace hm
