// The one Qt application object that Qt's picture readers, QPainter text and font lookup
// need. showtool, the tests and the benchmarks have no window of their own, so they get an
// offscreen QGuiApplication; the desktop shell makes its own QApplication first and this
// then finds it and does nothing.
#pragma once

namespace show {

// Makes sure a QGuiApplication exists, creating one on the "offscreen" platform the first
// time it is called when there is none; the application created here lives until the
// process ends. Call it from the main thread before the first Qt drawing or decoding.
// Safe to call any number of times and from several places. Returns false when the process
// already holds a Qt application object that is not a QGuiApplication (a bare
// QCoreApplication): then no GUI services are available.
bool ensureQtGui();

}  // namespace show
