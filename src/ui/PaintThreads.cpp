#include "PaintThreads.h"

#include <QThreadPool>

void LimitPaintThreads() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
