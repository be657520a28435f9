// thread_start_check.cc -- exits 0 when a thread starts and joins. Run at
// configure time under a cross build's emulator (cmake/TovikTesting.cmake):
// some emulators kill any program that creates a thread.

#include <thread>

int main() {
  int v = 1;
  std::thread t([&] { v = 0; });
  t.join();
  return v;
}
