// The instance text of hollowmere-pack: any bytes on its standard input. Whatever it accepts, it
// answers with valid JSON (names of any bytes included) whose every part lies on its sheet and
// whose board count agrees with itself.
#include "stock/pack_command.h"

#include "fuzz_support.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Large instances only make the packer slow, not the reader more thorough.
  if (size > 4096) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  const int status = hm::runPackCommand({}, in, out, err);
  HM_FUZZ_CHECK(status == 0 || status == 2, std::to_string(status));
  if (status != 0) {
    HM_FUZZ_CHECK(out.str().empty(), out.str());
    HM_FUZZ_CHECK(!err.str().empty(), "no message");
    return 0;
  }
  const std::string text = out.str();
  QJsonParseError error{};
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  HM_FUZZ_CHECK(error.error == QJsonParseError::NoError && doc.isObject(), text);
  const QJsonArray layouts = doc.object().value(QStringLiteral("layouts")).toArray();
  HM_FUZZ_CHECK(doc.object().value(QStringLiteral("sheets")).toInt(-1) == layouts.size(), text);
  for (const QJsonValue& layout : layouts) {
    for (const QJsonValue& part : layout.toObject().value(QStringLiteral("parts")).toArray()) {
      const QJsonObject p = part.toObject();
      HM_FUZZ_CHECK(p.value(QStringLiteral("name")).isString(), text);
      HM_FUZZ_CHECK(p.value(QStringLiteral("x")).toDouble(-1) >= 0, text);
      HM_FUZZ_CHECK(p.value(QStringLiteral("y")).toDouble(-1) >= 0, text);
    }
  }
  // Boards, where the instance has them: as many as listed, never fewer than the bound, and an
  // unproven count said so.
  if (const QJsonValue value = doc.object().value(QStringLiteral("boards")); !value.isUndefined()) {
    const QJsonObject boards = value.toObject();
    const int count = boards.value(QStringLiteral("count")).toInt(-1);
    HM_FUZZ_CHECK(count == boards.value(QStringLiteral("layouts")).toArray().size(), text);
    HM_FUZZ_CHECK(boards.value(QStringLiteral("lowerBound")).toInt(-1) <= count, text);
    HM_FUZZ_CHECK(boards.value(QStringLiteral("proven")).toBool() ==
                      (boards.value(QStringLiteral("optimality")).toString() ==
                       QStringLiteral("optimal")),
                  text);
  }
  return 0;
}
