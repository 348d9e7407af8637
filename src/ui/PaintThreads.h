// How many threads Qt's painting helpers may use.
#pragma once

// Qt's raster painter splits a fill of more than about a hundred rows across Qt's global
// thread pool and waits for it. The window's fills are small (a scroll bar's gradient),
// and starting a thread for each piece of them delayed its first paint more than they
// gain: one helper thread does them. Call it once the QApplication exists.
void LimitPaintThreads();
