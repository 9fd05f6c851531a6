#pragma once
// Exports of the core library (models, services, config, platform interfaces): Qt Core and Network
// only, no widgets and no Qt Gui.
#include <QtCore/qglobal.h>
#if defined(CORE_LIBRARY)
#define CORE_EXPORT Q_DECL_EXPORT
#else
#define CORE_EXPORT Q_DECL_IMPORT
#endif
