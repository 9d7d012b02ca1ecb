#include "shells/linux/QtConfigPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "platform/qt/QtSurface.h"

namespace show {

namespace {

QString text(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
// Paths are UTF-8 (the captions are Latin-1).
QString utf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
QRect toQRect(const Rect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}

// A label that reports a click (the links and the banner).
class ClickLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
    QLabel::mouseReleaseEvent(e);
  }
};

// The desktop's colours with every role set on the widget itself: a palette whose roles are
// merely inherited would take the black of the show's main window again, and without a
// desktop theme the application's palette sets none of them.
QPalette desktopPalette() {
  QPalette p = QApplication::palette();
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = QPalette::ColorGroup(group);
      const auto r = QPalette::ColorRole(role);
      if (r == QPalette::NoRole) continue;
      p.setBrush(g, r, p.brush(g, r));
    }
  return p;
}

constexpr const char* kXscreensaverNote =
    "Under xscreensaver, the options set in its settings dialog win over these.";

void styleAsLink(QLabel* label) {
  QFont f = label->font();
  f.setUnderline(true);
  label->setFont(f);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(p);
}

}  // namespace

QtConfigPanelView::QtConfigPanelView(ConfigPanel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
  model_.setIdleStatus(kXscreensaverNote);
  for (Control* c : model_.controls()) build(*c);
  QWidget* box = widgets_.at(model_.cfgBox.name);
  // The main window is black for the show; the dialog has the desktop's own colours.
  box->setPalette(desktopPalette());
  box->setAutoFillBackground(true);
  // Enter presses Close and Escape Cancel, wherever the focus is in the panel.
  for (QKeySequence key :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(key, box);
    shortcut->setContext(Qt::WindowShortcut);
    const bool cancel = key == QKeySequence(Qt::Key_Escape);
    connect(shortcut, &QShortcut::activated, this, [this, cancel] {
      if (cancel)
        model_.onCancelButtonClick();
      else
        model_.onCloseButtonClick();
    });
  }
  pickFolder = [this] { return chooseFolder(); };
  timer_ = new QTimer(this);
  timer_->setInterval(model_.tmrPreviewTrans.interval);
  connect(timer_, &QTimer::timeout, this, [this] {
    if (model_.tmrPreviewTrans.enabled) model_.onPreviewTimer();
  });
  sync();
}

QtConfigPanelView::~QtConfigPanelView() = default;

QWidget* QtConfigPanelView::widget(const std::string& name) const {
  auto it = widgets_.find(name);
  return it == widgets_.end() ? nullptr : it->second;
}

std::optional<std::string> QtConfigPanelView::chooseFolder() {
  // The dialog opens on the selected folder, else on the user's Pictures folder.
  const ListBox& lb = model_.lbFolders;
  QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (lb.itemIndex >= 0 && lb.itemIndex < static_cast<int>(lb.items.size()))
    start = utf8(lb.items[std::size_t(lb.itemIndex)]);
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const QString folder = QFileDialog::getExistingDirectory(widget(model_.cfgBox.name),
                                                           QStringLiteral("Choose a folder to show"), start);
  if (folder.isEmpty()) return std::nullopt;
  return QDir::cleanPath(folder).toStdString();
}

void QtConfigPanelView::startPreviewTimer() {
  timer_->start();
}

void QtConfigPanelView::showPage(const std::string& name) {
  if (QWidget* page = widget(name)) tabs_->setCurrentWidget(page);
}

void QtConfigPanelView::build(Control& c) {
  QWidget* parent = c.parent.empty() ? window_ : widget(c.parent);
  if (c.kind == ControlKind::TabSheet) {
    auto* page = new QWidget;
    widgets_[c.name] = page;
    tabs_->addTab(page, text(c.caption));
    return;
  }
  QWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::Panel: {
      // The banner frame and the preview frame are drawn lowered, the rest are plain.
      const bool lowered = &c == &model_.panelWebBanner || &c == &model_.panel3;
      auto* frame = new QFrame(parent);
      if (lowered) frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w = frame;
      break;
    }
    case ControlKind::Image: {
      if (&c == &model_.imgPreviewTrans) {
        preview_ = new QtSurface(parent);
        w = preview_;
      } else {
        auto* label = new ClickLabel(parent);
        label->setAlignment(Qt::AlignCenter);
        if (&c == &model_.imgBanner)
          label->onClick = [this] {
            if (onBanner) onBanner();
          };
        w = label;
      }
      break;
    }
    case ControlKind::Label: {
      auto* label = new ClickLabel(text(c.caption), parent);
      if (&c == &model_.link) {
        styleAsLink(label);
        label->onClick = [this] {
          if (onLink) onLink();
        };
      }
      w = label;
      break;
    }
    case ControlKind::Button:
      w = buildButton(static_cast<Button&>(c), parent);
      break;
    case ControlKind::CheckBox: {
      auto& box = static_cast<CheckBox&>(c);
      auto* check = new QCheckBox(text(c.caption), parent);
      connect(check, &QCheckBox::clicked, this,
              [this, &box](bool checkedNow) { checkBoxClicked(box, checkedNow); });
      w = check;
      break;
    }
    case ControlKind::RadioButton: {
      auto& radio = static_cast<RadioButton&>(c);
      auto* button = new QRadioButton(text(c.caption), parent);
      // The model decides which button of a group is on (a group may start with none on).
      button->setAutoExclusive(false);
      connect(button, &QRadioButton::clicked, this, [this, &radio] {
        model_.clickRadio(radio);
        sync();
      });
      w = button;
      break;
    }
    case ControlKind::GroupBox:
      w = new QGroupBox(text(c.caption), parent);
      break;
    case ControlKind::SpinEdit: {
      auto& spin = static_cast<SpinEdit&>(c);
      auto* box = new QSpinBox(parent);
      box->setRange(spin.minValue, spin.maxValue);
      connect(box, &QSpinBox::valueChanged, this, [this, &spin](int v) {
        if (syncing_) return;
        if (&spin == &model_.edSeconds) {
          model_.enterSeconds(v);
          sync();
        } else {
          spin.setValue(v);
        }
      });
      w = box;
      break;
    }
    case ControlKind::TrackBar: {
      auto& bar = static_cast<TrackBar&>(c);
      auto* slider = new QSlider(Qt::Horizontal, parent);
      slider->setRange(bar.min, bar.max);
      slider->setPageStep(bar.pageSize);
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setTickInterval(bar.tickFrequency);
      connect(slider, &QSlider::valueChanged, this, [this, &bar](int v) {
        if (!syncing_) bar.setPosition(v);
      });
      w = slider;
      break;
    }
    case ControlKind::CheckListBox:
      w = buildEffectList(static_cast<CheckListBox&>(c), parent);
      break;
    case ControlKind::ListBox:
      w = buildFolderList(static_cast<ListBox&>(c), parent);
      break;
    case ControlKind::PageControl: {
      tabs_ = new QTabWidget(parent);
      tabs_->tabBar()->setExpanding(false);
      tabs_->setUsesScrollButtons(false);
      w = tabs_;
      break;
    }
    case ControlKind::TabSheet:
      break;
  }
  w->setObjectName(text(c.name));
  if (!c.hint.empty()) w->setToolTip(text(c.hint));
  widgets_[c.name] = w;
  // A label's access key moves the focus to the control that follows it.
  if (c.kind != ControlKind::Label) {
    for (auto* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->text().contains(QLatin1Char('&')) && !label->buddy()) label->setBuddy(w);
  }
}

// A button forwards its click to the model's handler, or to the link handlers of the start.
QWidget* QtConfigPanelView::buildButton(Button& b, QWidget* parent) {
  auto* button = new QPushButton(text(b.caption), parent);
  button->setDefault(b.isDefault);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, &b] {
    if (&b == &model_.btnClose) {
      model_.onCloseButtonClick();
      return;  // the window may be closing
    }
    if (&b == &model_.btnCancel) {
      model_.onCancelButtonClick();
      return;
    }
    if (&b == &model_.btnAbout) {
      if (onAbout) onAbout();
    } else if (&b == &model_.btnWebsite) {
      if (onWebsite) onWebsite();
    } else if (&b == &model_.btnSelectAll)
      model_.onSelectAllClick();
    else if (&b == &model_.btnSelectNone)
      model_.onSelectNoneClick();
    else if (&b == &model_.btnAddFolder) {
      if (const auto folder = pickFolder ? pickFolder() : std::nullopt) model_.onAddFolder(*folder);
    } else if (&b == &model_.btnRemoveFolder)
      model_.onRemoveFolderClick();
    sync();
  });
  return button;
}

// The effect list: each row a check box, and a click on a row previews its effect.
QWidget* QtConfigPanelView::buildEffectList(CheckListBox& lb, QWidget* parent) {
  list_ = new QListWidget(parent);
  list_->setUniformItemSizes(true);
  for (const std::string& name : lb.items) {
    auto* item = new QListWidgetItem(text(name), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setSizeHint(QSize(0, lb.itemHeight));
    item->setCheckState(Qt::Unchecked);
  }
  // A change of the check mark (mouse on the box, or the space bar) and any click or
  // move of the selection are clicks of the list.
  connect(list_, &QListWidget::itemChanged, this, [this, &lb](QListWidgetItem* item) {
    if (syncing_) return;
    const int row = list_->row(item);
    const bool on = item->checkState() == Qt::Checked;
    if (row >= 0 && lb.checked[std::size_t(row)] != on) {
      lb.checked[std::size_t(row)] = !on;
      model_.clickEffect(row, true);
      sync();
    }
  });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (syncing_) return;
    model_.clickEffect(list_->row(item), false);
    sync();
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this, &lb](int row) {
    if (syncing_ || row < 0 || row == lb.itemIndex) return;
    model_.clickEffect(row, false);
    sync();
  });
  return list_;
}

// The folder list: a click or a move of the current row selects that folder in the model.
QWidget* QtConfigPanelView::buildFolderList(ListBox& lb, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its start and its folder's name
  connect(list, &QListWidget::currentRowChanged, this, [this, &lb](int row) {
    if (syncing_ || row == lb.itemIndex) return;
    model_.onFolderSelect(row);
    sync();
  });
  return list;
}

void QtConfigPanelView::syncFolderList(const ListBox& lb, QListWidget* list) {
  bool same = list->count() == static_cast<int>(lb.items.size());
  for (int i = 0; same && i < list->count(); ++i)
    same = list->item(i)->text() == utf8(lb.items[std::size_t(i)]);
  if (!same) {
    list->clear();
    for (const std::string& folder : lb.items) {
      auto* item = new QListWidgetItem(utf8(folder), list);
      item->setToolTip(item->text());
    }
  }
  if (list->currentRow() != lb.itemIndex) list->setCurrentRow(lb.itemIndex);
}

void QtConfigPanelView::checkBoxClicked(CheckBox& box, bool checkedNow) {
  // The model toggles from the state before the click, then applies its rules.
  box.checked = !checkedNow;
  model_.clickCheckBox(box);
  sync();
}

void QtConfigPanelView::applyCommon(const Control& c, QWidget* w) {
  w->setGeometry(toQRect(c.bounds));
  w->setEnabled(c.enabled);
  w->setCursor(c.pointer == PointerShape::Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The host component shows and hides CfgBox itself; everything inside follows the model.
  if (&c != &model_.cfgBox) w->setVisible(c.visible);
}

void QtConfigPanelView::sync() {
  syncing_ = true;
  for (Control* c : model_.controls()) {
    QWidget* w = widget(c->name);
    if (!w) continue;
    if (c->kind == ControlKind::TabSheet) {
      tabs_->setTabVisible(tabs_->indexOf(w), c->visible);
      continue;
    }
    applyCommon(*c, w);
    switch (c->kind) {
      case ControlKind::CheckBox:
        static_cast<QCheckBox*>(w)->setChecked(static_cast<CheckBox*>(c)->checked);
        break;
      case ControlKind::RadioButton:
        static_cast<QRadioButton*>(w)->setChecked(static_cast<RadioButton*>(c)->checked);
        break;
      case ControlKind::SpinEdit:
        static_cast<QSpinBox*>(w)->setValue(static_cast<SpinEdit*>(c)->value);
        break;
      case ControlKind::TrackBar:
        static_cast<QSlider*>(w)->setValue(static_cast<TrackBar*>(c)->position);
        break;
      case ControlKind::CheckListBox: {
        auto* lb = static_cast<CheckListBox*>(c);
        for (int i = 0; i < list_->count(); ++i)
          list_->item(i)->setCheckState(lb->checked[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
        if (lb->itemIndex != list_->currentRow()) list_->setCurrentRow(lb->itemIndex);
        break;
      }
      case ControlKind::ListBox:
        syncFolderList(*static_cast<ListBox*>(c), static_cast<QListWidget*>(w));
        break;
      case ControlKind::Label: {
        auto* label = static_cast<QLabel*>(w);
        if (c != &model_.link) label->setText(text(c->caption));
        // Labels size themselves to their text, as the designer's labels do.
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
        break;
      }
      case ControlKind::Button:
        static_cast<QPushButton*>(w)->setText(text(c->caption));
        break;
      case ControlKind::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(text(c->caption));
        break;
      default:
        break;
    }
  }
  window_->setWindowTitle(text(model_.windowCaption));
  syncing_ = false;
}

// --- the About window ---

QtAboutDialog::QtAboutDialog(AboutWindow& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(model.clientSize.width, model.clientSize.height);
  // A window of its own takes neither the owner's font nor its colours; it has the panel's
  // design font and the desktop's colours, with or without a window manager.
  if (parent) setFont(parent->font());
  setPalette(desktopPalette());
  setAutoFillBackground(true);
  title_ = new QLabel(this);
  QFont big = font();
  big.setPixelSize(16);
  big.setBold(true);
  title_->setFont(big);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* link = new ClickLabel(this);
  styleAsLink(link);
  link->setCursor(Qt::PointingHandCursor);
  link->onClick = [this] {
    if (onLink) onLink();
  };
  link_ = link;
  auto* close = new QPushButton(text(model.btnClose.caption), this);
  close->setDefault(true);
  close->setGeometry(toQRect(model.btnClose.bounds));
  connect(close, &QPushButton::clicked, this, [this] {
    model_.onCloseButtonClick();
    accept();
  });
  sync();
}

void QtAboutDialog::sync() {
  setWindowTitle(text(model_.caption));
  title_->setText(text(model_.Title.caption));
  title_->setGeometry(toQRect(model_.Title.bounds));
  text_->setText(text(model_.text.caption));
  text_->setGeometry(toQRect(model_.text.bounds));
  link_->setText(text(model_.link.caption));
  // The link is as wide as its text, up to its designed width.
  const Rect b = model_.link.bounds;
  link_->setGeometry(b.left, b.top, std::min(b.width(), link_->sizeHint().width()), b.height() + 2);
  link_->setVisible(model_.link.visible);
}

}  // namespace show
