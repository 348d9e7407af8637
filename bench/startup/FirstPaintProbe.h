// What each start-up contender runs once its window is on screen: at the window's first
// paint it writes one line to standard output, "<microseconds of CPU> <resident kB>", and
// leaves at once, so what the launcher times ends at that paint.
#pragma once

class QWidget;

namespace bench {

void ReportFirstPaint(QWidget& window);

}  // namespace bench
