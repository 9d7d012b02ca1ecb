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
  ListBox,
  PageControl,
  TabSheet,
};

enum class PointerShape { Default, Hand };

struct Control {
  Control(ControlKind k, std::string n, std::string p, Rect b, std::string c = {})
      : kind(k), name(std::move(n)), parent(std::move(p)), bounds(b), caption(std::move(c)) {}
  ControlKind kind;
  std::string name;
  std::string parent;
  Rect bounds;
  std::string caption;  // "&" marks the access key
  std::string hint;     // a tooltip, for a control whose caption alone does not explain it
  bool visible = true;
  bool enabled = true;
  PointerShape pointer = PointerShape::Default;
};

struct CheckBox : Control {
  CheckBox(std::string n, std::string p, Rect b, std::string c, bool isChecked = false)
      : Control(ControlKind::CheckBox, std::move(n), std::move(p), b, std::move(c)), checked(isChecked) {}
  bool checked;
};

struct RadioButton : Control {
  RadioButton(std::string n, std::string p, Rect b, std::string c, bool isChecked = false)
      : Control(ControlKind::RadioButton, std::move(n), std::move(p), b, std::move(c)), checked(isChecked) {}
  bool checked;
};

struct GroupBox : Control {
  GroupBox(std::string n, std::string p, Rect b, std::string c)
      : Control(ControlKind::GroupBox, std::move(n), std::move(p), b, std::move(c)) {}
  int tag = 0;  // the panel keeps the radio-button choice of the group here
};

struct Button : Control {
  Button(std::string n, std::string p, Rect b, std::string c, bool def = false, bool cancel = false)
      : Control(ControlKind::Button, std::move(n), std::move(p), b, std::move(c)),
        isDefault(def),
        isCancel(cancel) {}
  bool isDefault;  // Enter presses it
  bool isCancel;   // Escape presses it
};

// A spin edit of whole numbers; the value always stays within its range.
struct SpinEdit : Control {
  SpinEdit(std::string n, std::string p, Rect b, int lo, int hi, int v)
      : Control(ControlKind::SpinEdit, std::move(n), std::move(p), b), minValue(lo), maxValue(hi), value(v) {}
  void setValue(long long v) {
    value = static_cast<int>(v < minValue ? minValue : v > maxValue ? maxValue : v);
  }
  int minValue;
  int maxValue;
  int value;
};

// A track bar; the position always stays within its range.
struct TrackBar : Control {
  TrackBar(std::string n, std::string p, Rect b, int lo, int hi, int pos, int page)
      : Control(ControlKind::TrackBar, std::move(n), std::move(p), b),
        min(lo),
        max(hi),
        position(pos),
        pageSize(page) {}
  void setPosition(long long v) { position = static_cast<int>(v < min ? min : v > max ? max : v); }
  int min;
  int max;
  int position;
  int pageSize;
  int tickFrequency = 1;  // a tick mark every this many positions
};

// A list of entries, each with a check box; one entry may be selected (itemIndex).
struct CheckListBox : Control {
  CheckListBox(std::string n, std::string p, Rect b, int rowHeight)
      : Control(ControlKind::CheckListBox, std::move(n), std::move(p), b), itemHeight(rowHeight) {}
  std::vector<std::string> items;
  std::vector<bool> checked;  // one per item
  int itemIndex = -1;         // the selected entry, -1 for none
  int itemHeight;
};

// A list of text entries (the followed folders); one entry may be selected (itemIndex).
struct ListBox : Control {
  ListBox(std::string n, std::string p, Rect b)
      : Control(ControlKind::ListBox, std::move(n), std::move(p), b) {}
  std::vector<std::string> items;
  int itemIndex = -1;  // the selected entry, -1 for none
};

struct PageControl : Control {
  PageControl(std::string n, std::string p, Rect b, int tabW, int tabH)
      : Control(ControlKind::PageControl, std::move(n), std::move(p), b), tabWidth(tabW), tabHeight(tabH) {}
  int tabWidth;
  int tabHeight;
  bool hotTrack = true;
  std::string activePage;
};

struct PanelTimer {
  std::string name;
  int interval;  // milliseconds
  bool enabled = false;
};

}  // namespace show
