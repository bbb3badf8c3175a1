#pragma once

#include "windows/work_window.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hm {

// True while the layout window holds the project file open.
extern bool FileIsOpen;

// The first planning step: up to ten rows of bins, each typed as widths separated by commas and
// applied to a row with its ">" button, shown as proportional bars. The window holds the project
// file open while it is shown and writes the record back when it closes.
class Tfm_Layout : public WorkWindow {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 450;
  static constexpr int kDesignHeight = 547;
  static constexpr int kSmallestWidth = 460;
  static constexpr int kSmallestHeight = 545;

  Tfm_Layout();

  void FormCreate();
  void FormActivate() override;
  bool FormCloseQuery() override;
  void FormResize() override;
  void ApplyClick(int row);
  void PanelClick(int row);
  void btnCutListClick();
  // File > Convert to Millimetres... (or to Inches...): the open project in the other unit, after
  // asking, saved at once.
  void miConvertClick();
  void AdjustPanels();
  // The whole caption of a row's bar; the bar itself may show it shortened.
  QString rowCaption(int row) const { return captions_.at(static_cast<std::size_t>(row)); }

  // The length in pixels that the longest row (button and bar) is drawn at.
  float MaxBar = 0.0f;

  QLabel* lbProj = nullptr;
  QLabel* lbProject = nullptr;
  // "Unit: inches" or "Unit: millimetres": what the widths are typed and shown in.
  QLabel* lbUnit = nullptr;
  QLineEdit* hVal = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* edValues = nullptr;
  std::array<QPushButton*, 10> B{};
  std::array<PanelButton*, 10> P{};
  QWidget* pWarn = nullptr;
  QPushButton* btnCutList = nullptr;
  QAction* miConvert = nullptr;

 protected:
  // An activation that cannot open or read the project file closes the window without writing.
  void activate() override;

 private:
  void createRows();
  // A row typed in a millimetre project: decimal millimetres, a full stop as the point.
  void applyMillimetres(int row, const std::string& cleaned,
                        const std::vector<std::string>& values);
  // Shows the project's unit beside its name, and in the entry field's name.
  void showUnit();
  void buildTabOrder();
  void setFieldWidths(int width);
  // The full captions of the bars; a short bar shows its caption shortened.
  std::array<QString, 10> captions_;
  // Set when the project file could not be opened or read: nothing may be written into it.
  bool readFailed_ = false;
  // Whether the next activation reads the record from the file: at the first one, and after the
  // cut-list window once it has written the record. About, the Disclaimer and the user guide
  // leave rows applied since then as they are.
  bool readRecord_ = true;
};

}  // namespace hm
