#pragma once

#include "update_check.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hm {

// The progress message while the installer downloads: "Downloading ... Please wait" and the
// percentage, or the amount received when the source does not say the size.
QString downloadProgressText(std::int64_t received, std::int64_t total);

// Asks before an announced update is installed: updating stops the program. "Update Now"
// downloads the installer, starts it and ends the program; "No, Do not Update" just closes.
class TfmUpdate : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kResultCancel = 2;
  static constexpr int kClientWidth = 430;
  static constexpr int kClientHeight = 260;
  static constexpr int kProgressTop = 178;  // where the progress shows, over the memo's foot
  static const QColor kSkyBlue;

  explicit TfmUpdate(QWidget* parent = nullptr);

  void FormActivate();
  void btnCancelClick();
  void btnUpdateClick();
  // Shows the progress and downloads the installer while the window stays usable; then starts it
  // and ends the program. Only when the downloaded installer cannot be started does the program go
  // on, after telling the user. A cancel meanwhile ends the download and starts nothing.
  void UpdateNow();
  // Whether the installer is downloading.
  bool downloading() const { return !downloading_.isNull(); }

  QLabel* pnMessage = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnUpdate = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  // The title-bar button and Escape answer as "No, Do not Update" does.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void installerArrived(InstallerFetch fetched);

  bool firstShown_ = false;
  QPointer<QObject> downloading_;  // the running download's context; deleting it stops it
};

}  // namespace hm
