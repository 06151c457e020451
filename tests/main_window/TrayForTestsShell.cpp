// Windows: the shell's notification area is always there.
#include "TrayForTests.h"

namespace tovinex::test {

struct TrayForTests::Host {};

TrayForTests::TrayForTests() = default;
TrayForTests::~TrayForTests() = default;
void TrayForTests::Start() {}
void TrayForTests::Stop() {}

}  // namespace tovinex::test
