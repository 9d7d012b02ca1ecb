// The one table of transition effects: EffectId, the name the configuration panel lists,
// the family routine that draws it and the kind passed to that routine. The dispatcher,
// the panel's effect list and the tests all read this table; nothing else lists effects.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "transitions/Families.h"

namespace show {

// Each enumerator except PlainCopy stands for one routine, which routineOf looks up. A new family
// therefore needs an enumerator here, a case in routineOf and a routine of the FamilyRoutine
// signature. The id ranges below follow the table, where each family occupies one unbroken run of
// ids.
enum class EffectFamily : std::uint8_t {
  // routineOf returns nullptr for this family, so a caller has to handle it before calling through
  // the pointer.
  PlainCopy,    // EffectId 0: the whole new image at once, no worker
  // The one family with several effects in which kind equals the EffectId, because its run starts
  // at 1.
  Slide,        // 1-22
  // Kind is the id less 22, so 23 gives kind 1 and 64 gives kind 42.
  Unfold,       // 23-64 (unfolds, lines, cross lines, sweeps, downloads)
  // Kind is the id less 64. lineDropEffects returns without drawing a frame for a kind outside 1
  // to 4.
  LineDrop,     // 65-68
  // A family of one effect: its routine ignores kind, and the table passes 0.
  BoxOut,       // 69
  BoxIn,        // 70
  // Kind is the id less 70. ellipseFrame marks the very first frame as the last for a kind it does
  // not know, so the effect ends at once.
  Ellipse,      // 71-76
  // Kind is the id less 76, so the clock at 83 is kind 7.
  Polygon,      // 77-95 (polygons and clocks)
  // Kind is the id less 95, from 1 for 96 to 5 for 100.
  RandomShape,  // 96-100
  SweepInOut,   // 101-102
  // Kind is the id less 102, from 1 for 103 to 12 for 114.
  Zoom,         // 103-114
  // Kind is the id less 114. fadeEffects tests only for kind 2, the fade through black; any other
  // kind crossfades.
  Fade,         // 115-116
};

// The table fills this aggregate by position, so the order of the fields has to match the order of
// the values in each row.
struct EffectInfo {
  // Repeats the entry's index in the table. The static_assert in EffectTable.cpp stops the build
  // if the two differ, which lets findEffect index directly instead of searching.
  int id;
  // Points to a string literal, so it stays valid for the whole run and is not to be freed. As
  // names can repeat, identify an effect by id and not by name.
  const char* name;  // as the panel lists it; 89 and 90 share their name
  EffectFamily family;
  // Starts again at 1 in each family with several effects: id 71 is Ellipse kind 1 and id 77 is
  // Polygon kind 1. It means nothing without the family.
  int kind;  // what the family routine receives (0 for the single-effect routines)
};

// The highest EffectId, not the size of the table, which is one larger because of entry 0. Raise
// it with each effect appended: a row too many does not compile, and a missing row leaves a zeroed
// last entry whose id 0 fails the static_assert.
inline constexpr int kEffectCount = 116;

// Indexed by EffectId: entry 0 is the instant copy, 1..116 the named effects in the order
// of the panel's list.
inline constexpr std::array<EffectInfo, kEffectCount + 1> kEffectTable = {{
    {0, "", EffectFamily::PlainCopy, 0},
    {1, "Slide From Up Left", EffectFamily::Slide, 1},
    {2, "Slide From Up Right", EffectFamily::Slide, 2},
    {3, "Slide From Bottom Right", EffectFamily::Slide, 3},
    {4, "Slide From Bottom Left", EffectFamily::Slide, 4},
    {5, "Slide From Left", EffectFamily::Slide, 5},
    {6, "Slide From Right", EffectFamily::Slide, 6},
    {7, "Slide From Bottom", EffectFamily::Slide, 7},
    {8, "Slide From Up", EffectFamily::Slide, 8},
    {9, "Door Close", EffectFamily::Slide, 9},
    {10, "Door Open", EffectFamily::Slide, 10},
    {11, "Close From Corners", EffectFamily::Slide, 11},
    {12, "Iris Close", EffectFamily::Slide, 12},
    {13, "Sliding Jaws Vertical", EffectFamily::Slide, 13},
    {14, "Falling Columns", EffectFamily::Slide, 14},
    {15, "Sliding Jaws Horizontal", EffectFamily::Slide, 15},
    {16, "Sliding Columns", EffectFamily::Slide, 16},
    {17, "Vertical Two Part Slide", EffectFamily::Slide, 17},
    {18, "Horizontal Two Part Slide", EffectFamily::Slide, 18},
    {19, "Sliding Columns From Sides", EffectFamily::Slide, 19},
    {20, "Sliding Columns From Up & Bottom", EffectFamily::Slide, 20},
    {21, "Blinds Slide Right", EffectFamily::Slide, 21},
    {22, "Blinds Slide Left", EffectFamily::Slide, 22},
    {23, "Unfold From Left", EffectFamily::Unfold, 1},
    {24, "Unfold From Right", EffectFamily::Unfold, 2},
    {25, "Unfold From Up", EffectFamily::Unfold, 3},
    {26, "Unfold From Bottom", EffectFamily::Unfold, 4},
    {27, "Unfold From Up Left", EffectFamily::Unfold, 5},
    {28, "Unfold From Up Right", EffectFamily::Unfold, 6},
    {29, "Unfold From Bottom Right", EffectFamily::Unfold, 7},
    {30, "Unfold From Bottom Left", EffectFamily::Unfold, 8},
    {31, "Unfold From Both Sides", EffectFamily::Unfold, 9},
    {32, "Unfold From Middle To Sides", EffectFamily::Unfold, 10},
    {33, "Unfold From All Corners", EffectFamily::Unfold, 11},
    {34, "Unfolding Iris", EffectFamily::Unfold, 12},
    {35, "Unfolding Vertical Jaws", EffectFamily::Unfold, 13},
    {36, "Unfolding Falling Columns", EffectFamily::Unfold, 14},
    {37, "Unfolding Horizontal Jaws", EffectFamily::Unfold, 15},
    {38, "Unfolding Horizontal Columns", EffectFamily::Unfold, 16},
    {39, "Vertical Two Part Unfold", EffectFamily::Unfold, 17},
    {40, "Horizontal Two Part Unfold", EffectFamily::Unfold, 18},
    {41, "Unfolding Columns Horizontally", EffectFamily::Unfold, 19},
    {42, "Unfolding Columns Vertically", EffectFamily::Unfold, 20},
    {43, "Vertical Lines From Sides", EffectFamily::Unfold, 21},
    {44, "Horizontal Lines From Up & Bottom", EffectFamily::Unfold, 22},
    {45, "Vertical Lines From Left & Back", EffectFamily::Unfold, 23},
    {46, "Horizontal Lines From Up & Back", EffectFamily::Unfold, 24},
    {47, "Horizontal Lines From Left", EffectFamily::Unfold, 25},
    {48, "Horizontal Lines From Right", EffectFamily::Unfold, 26},
    {49, "Horizontal Lines From Left & Back", EffectFamily::Unfold, 27},
    {50, "Horizontal Lines From Right & Back", EffectFamily::Unfold, 28},
    {51, "Horizontal Lines From Both Sides", EffectFamily::Unfold, 29},
    {52, "Vertical Lines From Up", EffectFamily::Unfold, 30},
    {53, "Vertical Lines From Bottom", EffectFamily::Unfold, 31},
    {54, "Vertical Lines From Up & Back", EffectFamily::Unfold, 32},
    {55, "Vertical Lines From Bottom & Back", EffectFamily::Unfold, 33},
    {56, "Vertical Lines From Up & Bottom", EffectFamily::Unfold, 34},
    {57, "Cross Lines From Bottom Left", EffectFamily::Unfold, 35},
    {58, "Cross Lines From Up Left", EffectFamily::Unfold, 36},
    {59, "Cross Lines From Bottom Right", EffectFamily::Unfold, 37},
    {60, "Cross Lines From Up Right", EffectFamily::Unfold, 38},
    {61, "Sweep From Left", EffectFamily::Unfold, 39},
    {62, "Sweep From Up", EffectFamily::Unfold, 40},
    {63, "Download From Left", EffectFamily::Unfold, 41},
    {64, "Download From Up", EffectFamily::Unfold, 42},
    {65, "Line Drop From Right", EffectFamily::LineDrop, 1},
    {66, "Line Drop From Left", EffectFamily::LineDrop, 2},
    {67, "Line Drop From Bottom", EffectFamily::LineDrop, 3},
    {68, "Line Drop From Up", EffectFamily::LineDrop, 4},
    {69, "Box Out", EffectFamily::BoxOut, 0},
    {70, "Box In", EffectFamily::BoxIn, 0},
    {71, "Ellipse Out", EffectFamily::Ellipse, 1},
    {72, "Ellipse In", EffectFamily::Ellipse, 2},
    {73, "Ellipse From Left", EffectFamily::Ellipse, 3},
    {74, "Ellipse From Right", EffectFamily::Ellipse, 4},
    {75, "Ellipse From Up", EffectFamily::Ellipse, 5},
    {76, "Ellipse From Bottom", EffectFamily::Ellipse, 6},
    {77, "Diagonal Unfold From Up Left", EffectFamily::Polygon, 1},
    {78, "Diagonal Unfold From Up Right", EffectFamily::Polygon, 2},
    {79, "Diagonal Unfold From Bottom Right", EffectFamily::Polygon, 3},
    {80, "Diagonal Unfold From Bottom Left", EffectFamily::Polygon, 4},
    {81, "Propeller Clockwise", EffectFamily::Polygon, 5},
    {82, "Propeller Counter-Clockwise", EffectFamily::Polygon, 6},
    {83, "Clock", EffectFamily::Polygon, 7},
    {84, "Clock Counter-Clockwise", EffectFamily::Polygon, 8},
    {85, "Chaos Star", EffectFamily::Polygon, 9},
    {86, "Window Washer", EffectFamily::Polygon, 10},
    {87, "Triangles", EffectFamily::Polygon, 11},
    {88, "Quarter Clock To Bottom Right", EffectFamily::Polygon, 12},
    {89, "Quarter Clock To Up Left", EffectFamily::Polygon, 13},
    {90, "Quarter Clock To Up Left", EffectFamily::Polygon, 14},
    {91, "Quarter Clock To Bottom Left", EffectFamily::Polygon, 15},
    {92, "Diamond In", EffectFamily::Polygon, 16},
    {93, "Diamond Out", EffectFamily::Polygon, 17},
    {94, "Diagonal Unfold From Corners 1", EffectFamily::Polygon, 18},
    {95, "Diagonal Unfold From Corners 2", EffectFamily::Polygon, 19},
    {96, "Random Horizontal Lines", EffectFamily::RandomShape, 1},
    {97, "Random Vertical Lines", EffectFamily::RandomShape, 2},
    {98, "Random Rectangles", EffectFamily::RandomShape, 3},
    {99, "Random Ellipses", EffectFamily::RandomShape, 4},
    {100, "Random Large Ellipses", EffectFamily::RandomShape, 5},
    {101, "Sweep From Inside Out", EffectFamily::SweepInOut, 1},
    {102, "Sweep From Outside In", EffectFamily::SweepInOut, 2},
    {103, "Zoom In", EffectFamily::Zoom, 1},
    {104, "Zoom From Up Left", EffectFamily::Zoom, 2},
    {105, "Zoom From Up Right", EffectFamily::Zoom, 3},
    {106, "Zoom From Bottom Left", EffectFamily::Zoom, 4},
    {107, "Zoom From Bottom Right", EffectFamily::Zoom, 5},
    {108, "Zoom From Left", EffectFamily::Zoom, 6},
    {109, "Zoom From Up", EffectFamily::Zoom, 7},
    {110, "Zoom From Right", EffectFamily::Zoom, 8},
    {111, "Zoom From Bottom", EffectFamily::Zoom, 9},
    {112, "Zoom Door Close Horizontal", EffectFamily::Zoom, 10},
    {113, "Zoom Door Close Vertical", EffectFamily::Zoom, 11},
    {114, "Quattro Zoom In", EffectFamily::Zoom, 12},
    {115, "Crossfade", EffectFamily::Fade, 1},
    {116, "Fade To Black", EffectFamily::Fade, 2},
}};

// The named effects 1..116, in list order (what the panel shows).
[[nodiscard]] inline std::span<const EffectInfo> namedEffects() {
  // Skips entry 0, the unnamed instant copy, so positions shift by one: element 0 is id 1 and
  // element 115 is id 116. The span views the static table, so it stays valid and copies nothing.
  return std::span<const EffectInfo>(kEffectTable).subspan(1);
}

// The entry of id, or nullptr outside 0..116.
[[nodiscard]] inline const EffectInfo* findEffect(int id) {
  // The range is tested before the cast, since a negative id would become a huge index. Both ends
  // are included: 0 gives the PlainCopy entry, which is not null, and 116 the last effect, while
  // -1 and 117 give nullptr. The pointer refers into the table itself, so the caller does not own
  // it.
  return id >= 0 && id <= kEffectCount ? &kEffectTable[std::size_t(id)] : nullptr;
}

// The routine of a family; nullptr for PlainCopy, which has none.
[[nodiscard]] FamilyRoutine routineOf(EffectFamily family);

}  // namespace show
