// Plain state of the controls of a dialog, as a desktop shell mirrors them into real
// widgets. Bounds are in pixels at the design font, relative to the parent control (named
// by `parent`, empty for the window's client area). The model is the truth: handlers read
// and write these fields, and a shell copies them to its widgets after each handler.
#pragma once

#include <string>
#include <vector>

#include "graphics/Rect.h"

namespace show {

enum class ControlKind {
  Panel,
  Image,
  Label,
  Button,
  CheckBox,
  RadioButton,
  GroupBox,
  SpinEdit,
  TrackBar,
  CheckListBox,
  PageControl,
  TabSheet,
};

enum class PointerShape { Default, Hand };

struct TControl {
  TControl(ControlKind k, std::string n, std::string p, Rect b, std::string c = {})
      : kind(k), name(std::move(n)), parent(std::move(p)), bounds(b), caption(std::move(c)) {}
  ControlKind kind;
  std::string name;
  std::string parent;
  Rect bounds;
  std::string caption;  // "&" marks the access key
  bool visible = true;
  bool enabled = true;
  PointerShape pointer = PointerShape::Default;
};

struct TCheckBox : TControl {
  TCheckBox(std::string n, std::string p, Rect b, std::string c, bool isChecked = false)
      : TControl(ControlKind::CheckBox, std::move(n), std::move(p), b, std::move(c)), checked(isChecked) {}
  bool checked;
};

struct TRadioButton : TControl {
  TRadioButton(std::string n, std::string p, Rect b, std::string c, bool isChecked = false)
      : TControl(ControlKind::RadioButton, std::move(n), std::move(p), b, std::move(c)), checked(isChecked) {}
  bool checked;
};

struct TGroupBox : TControl {
  TGroupBox(std::string n, std::string p, Rect b, std::string c)
      : TControl(ControlKind::GroupBox, std::move(n), std::move(p), b, std::move(c)) {}
  int tag = 0;  // the panel keeps the radio-button choice of the group here
};

struct TButton : TControl {
  TButton(std::string n, std::string p, Rect b, std::string c, bool def = false, bool cancel = false)
      : TControl(ControlKind::Button, std::move(n), std::move(p), b, std::move(c)),
        isDefault(def),
        isCancel(cancel) {}
  bool isDefault;  // Enter presses it
  bool isCancel;   // Escape presses it
};

// A spin edit of whole numbers; the value always stays within its range.
struct TSpinEdit : TControl {
  TSpinEdit(std::string n, std::string p, Rect b, int lo, int hi, int v)
      : TControl(ControlKind::SpinEdit, std::move(n), std::move(p), b),
        minValue(lo),
        maxValue(hi),
        value(v) {}
  void setValue(long long v) {
    value = static_cast<int>(v < minValue ? minValue : v > maxValue ? maxValue : v);
  }
  int minValue;
  int maxValue;
  int value;
};

// A track bar; the position always stays within its range.
struct TTrackBar : TControl {
  TTrackBar(std::string n, std::string p, Rect b, int lo, int hi, int pos, int page)
      : TControl(ControlKind::TrackBar, std::move(n), std::move(p), b),
        min(lo),
        max(hi),
        position(pos),
        pageSize(page) {}
  void setPosition(long long v) { position = static_cast<int>(v < min ? min : v > max ? max : v); }
  int min;
  int max;
  int position;
  int pageSize;
};

// A list of entries, each with a check box; one entry may be selected (itemIndex).
struct TCheckListBox : TControl {
  TCheckListBox(std::string n, std::string p, Rect b, int rowHeight)
      : TControl(ControlKind::CheckListBox, std::move(n), std::move(p), b), itemHeight(rowHeight) {}
  std::vector<std::string> items;
  std::vector<bool> checked;  // one per item
  int itemIndex = -1;         // the selected entry, -1 for none
  int itemHeight;
};

struct TPageControl : TControl {
  TPageControl(std::string n, std::string p, Rect b, int tabW, int tabH)
      : TControl(ControlKind::PageControl, std::move(n), std::move(p), b), tabWidth(tabW), tabHeight(tabH) {}
  int tabWidth;
  int tabHeight;
  bool hotTrack = true;
  std::string activePage;
};

struct TTimer {
  std::string name;
  int interval;  // milliseconds
  bool enabled = false;
};

}  // namespace show
