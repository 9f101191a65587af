#pragma once
// The page "Dauertest Empfang" as a face of the session: the reception test
// and the X-codes it logs, named by the rows of the configuration last read.

#include "diag/xcode.h"
#include "session/zk3_session.h"

class ReceptionPage;
class ReceptionTest;
class PageHost;

// It hears the X-codes the session names itself.
class ReceptionControl : private SessionListener {
  public:
    ReceptionControl(ReceptionPage& page, Zk3Session& session, PageHost& host);
    ~ReceptionControl() override;
    ReceptionControl(const ReceptionControl&) = delete;
    ReceptionControl& operator=(const ReceptionControl&) = delete;

    // "Empfangsdauertest starten" / "… beenden".
    void toggle_reception_test();

    void show_figures();
    void stop();

    bool running() const;
    ReceptionTest& test();

  private:
    void xcode_named(const XcodeShown& shown) override;

    ReceptionPage& page_;
    Zk3Session& session_;
    PageHost& host_;
};
