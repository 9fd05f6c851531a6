// Stands for the order detail's files, let through for now: nothing here is reported.
#include "services/RadaApi.h"
void OrderDetail::open() { platform::urlOpener().open(QUrl()); }
