#pragma once
// The order of overlapping loads of one screen. Loads are not serialised, so their answers may
// arrive in any order. Each load takes a number when it starts; once the successful answer of a
// load is shown, the answers of loads started before it are stale and dropped, successes and
// failures alike (an older list would put back what the server no longer holds, an older failure
// would hide a newer list). A failure never makes an older answer stale: a good list that arrives
// after a newer load failed is still shown.
//
//     const quint64 mine = _loads.begin();
//     const auto page = co_await RadaApi::i().orders();   // or its failure
//     if (!stillShown(self) || _loads.stale(mine))
//         co_return;
//     _loads.shown(mine); // only for a success that is shown

#include <QtGlobal>

class LoadOrder {
public:
    // Numbers a load that starts now.
    quint64 begin() { return ++_started; }
    // The answer of load `load` is older than a success already shown.
    bool stale(quint64 load) const { return load < _shown; }
    // The successful answer of load `load` is shown.
    void shown(quint64 load) { _shown = qMax(_shown, load); }

private:
    quint64 _started = 0;
    quint64 _shown = 0;
};
