#pragma once
// The page "Dauertest Empfang" as a face of the session: the reception test
// and the X-codes it logs, named by the rows of the configuration last read.

#include "diag/xcode.h"

class ReceptionPage;
class ReceptionTest;
class PageHost;
class Zk3Session;

class ReceptionControl {
  public:
    ReceptionControl(ReceptionPage& page, Zk3Session& session, PageHost& host);

    // "Empfangsdauertest starten" / "… beenden".
    void toggle_reception_test();
    void show_xcode(const XcodeShown& shown);

    void show_figures();
    void stop();

    bool running() const;
    ReceptionTest& test();

  private:
    ReceptionPage& page_;
    Zk3Session& session_;
    PageHost& host_;
};
