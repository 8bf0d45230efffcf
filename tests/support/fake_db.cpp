#include "support/fake_db.h"

#include "platform/adodb/engine.h"

namespace testsupport {

FakeDbScope::FakeDbScope(basic::Date now) : clock(now) {
  adodb::RegisterFakeEngine();
  adodb::RegisterEngine("odbc", adodb::CreateFakeEngine);
  adodb::ResetFakeServers();
  basic::SetClock(&clock);
  basic::SetHost(&host);
  basic::SetProcess(&process);
}

FakeDbScope::~FakeDbScope() {
  basic::SetClock(nullptr);
  basic::SetHost(nullptr);
  basic::SetProcess(nullptr);
  adodb::ResetFakeServers();
  // The next test of the same program reaches the real server engine again.
  adodb::RegisterEngine("odbc", adodb::CreateOdbcEngine);
}

std::string FakeConnectionString(const std::string& server) {
  return "PROVIDER=FAKE;Server=" + server + ";Database =CARNES;UId=sa;Pwd=x;";
}

}  // namespace testsupport
