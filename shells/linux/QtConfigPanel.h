// The configuration panel CfgBox as real Qt widgets, built from the panel model
// (ui/ConfigPanel.h) at the designed places and sizes, and the About window from its model
// (ui/AboutWindow.h). The models are the truth: a widget's signal is handed to the model's
// handler and every widget is then brought in line with the model again (sync()).
//
// Kinds: panel -> QWidget or sunken QFrame; label -> QLabel (access key to the next
// control); button -> QPushButton; check box, radio button, group box, spin edit, track bar
// -> their Qt counterparts; check list box -> QListWidget of checkable rows; page control
// -> QTabWidget whose tab sheets are its pages; list box -> QListWidget of text rows (the
// folders, UTF-8) whose current row is the model's selection; ImgPreviewTrans -> a QtSurface
// the effect preview draws on, driven by a 200 ms QTimer. btnAddFolder asks pickFolder for a
// folder and hands it to the model.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QDialog>
#include <QObject>

#include "ui/AboutWindow.h"
#include "ui/ConfigPanel.h"

class QTimer;
class QWidget;
class QTabWidget;
class QListWidget;
class QLabel;

namespace show {

class QtSurface;

class QtConfigPanelView final : public QObject {
 public:
  // Creates every widget of `model` under `window` (CfgBox at the window's client origin).
  QtConfigPanelView(ConfigPanel& model, QWidget* window);
  ~QtConfigPanelView() override;

  // Brings every widget in line with the model.
  void sync();
  // The widget of a control, by the control's name; null when there is none.
  [[nodiscard]] QWidget* widget(const std::string& name) const;
  // The surface of ImgPreviewTrans (attach it to the model with AttachPreview).
  [[nodiscard]] QtSurface& previewSurface() const { return *preview_; }
  // Starts the preview timer (it calls the model's handler while the model enables it).
  void startPreviewTimer();
  // Shows a page of the page control by its tab sheet's name.
  void showPage(const std::string& name);

  // The link handlers the window wires to the About window and the shell.
  std::function<void()> onAbout, onWebsite, onBanner, onLink;
  // The folder picker btnAddFolder runs: the desktop's own folder dialog over the panel
  // (chooseFolder) unless replaced (a test answers for the user). The chosen folder's full
  // path, UTF-8; nullopt when the user cancels.
  std::function<std::optional<std::string>()> pickFolder;
  [[nodiscard]] std::optional<std::string> chooseFolder();

 private:
  void build(Control& control);
  QWidget* buildButton(Button& button, QWidget* parent);
  QWidget* buildEffectList(CheckListBox& list, QWidget* parent);
  QWidget* buildFolderList(ListBox& list, QWidget* parent);
  void syncFolderList(const ListBox& list, QListWidget* widget);
  void checkBoxClicked(CheckBox& box, bool checkedNow);
  void applyCommon(const Control& c, QWidget* w);

  ConfigPanel& model_;
  QWidget* window_;
  std::map<std::string, QWidget*> widgets_;
  QTabWidget* tabs_ = nullptr;
  QListWidget* list_ = nullptr;
  QtSurface* preview_ = nullptr;
  QTimer* timer_ = nullptr;
  bool syncing_ = false;
};

// The About window (AboutWindow) as a fixed dialog; exec() after the model's onWindowShown.
class QtAboutDialog final : public QDialog {
 public:
  QtAboutDialog(AboutWindow& model, QWidget* parent);
  // Copies the model's captions and visibility into the widgets.
  void sync();
  std::function<void()> onLink;

 private:
  AboutWindow& model_;
  QLabel* title_;
  QLabel* text_;
  QLabel* link_;
};

}  // namespace show
