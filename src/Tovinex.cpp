// Placeholder until the desktop program exists: the quote core is all there is.
#include <cstdio>

int main() {
  std::puts("Tovinex: the desktop program is not built yet.");
  return 0;
}
